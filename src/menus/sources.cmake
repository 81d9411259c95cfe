target_sources(mnau_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cheat_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_select_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_motion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_flow.cpp)
