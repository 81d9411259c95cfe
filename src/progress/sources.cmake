target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/progress.cpp ${CMAKE_CURRENT_LIST_DIR}/ulozene_polia.cpp)
