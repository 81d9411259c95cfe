target_sources(mnau_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/kupene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nakup_menu_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/peniaze.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shop_panels.cpp)
