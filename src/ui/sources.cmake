target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/funny_tween.cpp ${CMAKE_CURRENT_LIST_DIR}/zmen_kurzor.cpp)
