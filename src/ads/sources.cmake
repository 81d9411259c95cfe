target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ogury_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rewarded_btn_skript.cpp)
