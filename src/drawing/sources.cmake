target_sources(mnau_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/awesome_2d_camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ceruzka_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ink_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dotyk_skript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_skript.cpp)
