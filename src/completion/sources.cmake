target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/well_done_skript.cpp)
