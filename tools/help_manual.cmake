# The user's manual: the pages of data/help copied into the build tree's data
# folder, with pictures of the program's windows that the program itself
# takes (offscreen, with private settings folders, so a build never touches
# the builder's own settings). Installed with the rest of the data.
set(VELMORA_HELP_SOURCE "${CMAKE_SOURCE_DIR}/data/help")
set(VELMORA_HELP_DIR "${CMAKE_BINARY_DIR}/data/help")
file(GLOB VELMORA_HELP_PAGES CONFIGURE_DEPENDS "${VELMORA_HELP_SOURCE}/*.html" "${VELMORA_HELP_SOURCE}/*.css")
set(VELMORA_HELP_OUTPUTS)
foreach(page IN LISTS VELMORA_HELP_PAGES)
  get_filename_component(name "${page}" NAME)
  add_custom_command(
    OUTPUT "${VELMORA_HELP_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${page}" "${VELMORA_HELP_DIR}/${name}"
    DEPENDS "${page}"
    VERBATIM)
  list(APPEND VELMORA_HELP_OUTPUTS "${VELMORA_HELP_DIR}/${name}")
endforeach()

foreach(window main about environment csv-export csv-import)
  # A home of its own for each picture: the pictures are taken in parallel,
  # and each start holds the single-instance lock of its runtime folder.
  set(VELMORA_HELP_HOME "${CMAKE_BINARY_DIR}/help-home/${window}")
  set(picture "${VELMORA_HELP_DIR}/images/${window}.png")
  add_custom_command(
    OUTPUT "${picture}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORA_HELP_DIR}/images" "${VELMORA_HELP_HOME}/runtime"
    COMMAND chmod 700 "${VELMORA_HELP_HOME}/runtime"
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0
            "XDG_CONFIG_HOME=${VELMORA_HELP_HOME}/config" "XDG_DATA_HOME=${VELMORA_HELP_HOME}/data"
            "XDG_CACHE_HOME=${VELMORA_HELP_HOME}/cache" "XDG_RUNTIME_DIR=${VELMORA_HELP_HOME}/runtime"
            $<TARGET_FILE:velmora> --screenshot "${picture}" --window ${window} "${CMAKE_BINARY_DIR}/data/sample.vmd"
    DEPENDS velmora paper_catalogue product_db sample_label
    COMMENT "Picturing the ${window} window for the manual"
    VERBATIM)
  list(APPEND VELMORA_HELP_OUTPUTS "${picture}")
endforeach()
add_custom_target(help_manual ALL DEPENDS ${VELMORA_HELP_OUTPUTS})
install(DIRECTORY "${VELMORA_HELP_DIR}/" DESTINATION "${VELMORA_DATA_INSTALL_DIR}/help")
