target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ogury_skript.cpp)
