target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/awesome_2d_camera.cpp ${CMAKE_CURRENT_LIST_DIR}/hints.cpp ${CMAKE_CURRENT_LIST_DIR}/path_lines.cpp)
