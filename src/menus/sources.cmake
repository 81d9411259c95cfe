target_sources(mnau_game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/preloader.cpp ${CMAKE_CURRENT_LIST_DIR}/scene_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_select.cpp ${CMAKE_CURRENT_LIST_DIR}/level_select_pages.cpp)
