# The sample label document, written by the program's own document code from
# the generated catalogue and product database, installed beside them.
set(VELMORA_SAMPLE_LABEL "${CMAKE_BINARY_DIR}/data/sample.vmd")
add_custom_command(
  OUTPUT "${VELMORA_SAMPLE_LABEL}"
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:make_sample_label> "${VELMORA_PAPER_CATALOGUE}" "${VELMORA_PRODUCT_DB}" "${VELMORA_SAMPLE_LABEL}"
  DEPENDS make_sample_label "${VELMORA_PAPER_CATALOGUE}" "${VELMORA_PRODUCT_DB}"
  COMMENT "Writing the sample label document"
  VERBATIM)
add_custom_target(sample_label ALL DEPENDS "${VELMORA_SAMPLE_LABEL}")
install(FILES "${VELMORA_SAMPLE_LABEL}" DESTINATION "${VELMORA_DATA_INSTALL_DIR}"
        PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
