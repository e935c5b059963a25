# The shipped product database, generated from data/products/products.json
# into the build tree's data folder and installed beside the paper catalogue.
set(VELMORA_PRODUCT_DB "${CMAKE_BINARY_DIR}/data/velmora.cdb")
add_custom_command(
  OUTPUT "${VELMORA_PRODUCT_DB}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/data"
  COMMAND make_product_db "${CMAKE_SOURCE_DIR}/data/products/products.json" "${VELMORA_PRODUCT_DB}"
  DEPENDS make_product_db "${CMAKE_SOURCE_DIR}/data/products/products.json"
  COMMENT "Generating the product database"
  VERBATIM)
add_custom_target(product_db ALL DEPENDS "${VELMORA_PRODUCT_DB}")
install(FILES "${VELMORA_PRODUCT_DB}" DESTINATION "${VELMORA_DATA_INSTALL_DIR}"
        PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
