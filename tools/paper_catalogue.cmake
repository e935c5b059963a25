# The shipped paper catalogue, generated from data/papers/catalogue.json into
# the build tree's data folder (where the programs find it) and installed.
set(VELMORA_PAPER_CATALOGUE "${CMAKE_BINARY_DIR}/data/velmora.ppr")
add_custom_command(
  OUTPUT "${VELMORA_PAPER_CATALOGUE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/data"
  COMMAND make_paper_catalogue "${CMAKE_SOURCE_DIR}/data/papers/catalogue.json" "${VELMORA_PAPER_CATALOGUE}"
  DEPENDS make_paper_catalogue "${CMAKE_SOURCE_DIR}/data/papers/catalogue.json"
  COMMENT "Generating the paper catalogue"
  VERBATIM)
add_custom_target(paper_catalogue ALL DEPENDS "${VELMORA_PAPER_CATALOGUE}")
install(FILES "${VELMORA_PAPER_CATALOGUE}" DESTINATION "${VELMORA_DATA_INSTALL_DIR}"
        PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
