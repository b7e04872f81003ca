# The installer: its controller layer and the program, carrying the product as its payload.
add_library(setupcontrol STATIC
  src/setup_check.cpp
  src/setup_control.cpp
  src/install_command_line.cpp)
target_link_libraries(setupcontrol PUBLIC setupcore qegui shell32 advapi32)

# The installer's windows: the UI bridge, the check window and the main window, with the two
# image packs drawn by res/draw_setup_pack.py (its output is committed under res/pack).
set(_setup_pack ${CMAKE_CURRENT_SOURCE_DIR}/res/pack)
set(_setup_pictures licence_bk edit_bk button_click button_hover button_normal button_disable
    warning_icon hover_close normal_close press_close progressbar progressbar_bk broswer_bk
    broswer_press broswer_hover setup_bk installing_bk finish_bk prompt_bk min_press min_normal
    min_hover zn_logo zn_logo_white tool_close_normal tool_close_hover tool_close_press
    btn_install_normal btn_install_hover btn_install_press btn_install_disable)
list(TRANSFORM _setup_pictures PREPEND ${_setup_pack}/setup/res/)
list(TRANSFORM _setup_pictures APPEND .png)
add_library(setupui STATIC
  src/setup_ui.cpp
  src/setup_ui_style.cpp
  src/setup_check_window.cpp
  src/setup_main_window.cpp
  src/setup_main_prompts.cpp)
target_link_libraries(setupui PUBLIC setupcontrol qegui shell32 ole32)
qegui_add_pack(setupui setupPack ${_setup_pack}/setup ${_setup_pictures})
qegui_add_pack(setupui setupPackZh ${_setup_pack}/zh-CN
  ${_setup_pack}/zh-CN/res/licence_zh-CN.txt
  ${_setup_pack}/zh-CN/res/switch_in_decompress_zh-CN.png
  ${_setup_pack}/zh-CN/res/switch_in_decompress_2_zh-CN.png
  ${_setup_pack}/zh-CN/res/switch_in_decompress_3_zh-CN.png)

# The payload: the product's programs and libraries, named one by one (bin/ also holds test
# programs), the libraries they load and the compiler's runtime, packed by 7zz at build time from
# this target's own files.
find_program(SETUP_7ZZ 7zz PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(SETUP_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
set(_bin ${CMAKE_BINARY_DIR}/bin)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_payload_arch x86_64)
  set(_gcc_runtime libgcc_s_seh-1.dll)
else()
  set(_payload_arch i686)
  set(_gcc_runtime libgcc_s_dw2-1.dll)
endif()

set(_jzsetup_icon ${CMAKE_CURRENT_BINARY_DIR}/jzsetup.ico)
add_custom_command(OUTPUT ${_jzsetup_icon}
  COMMAND ${SETUP_PYTHON3} ${CMAKE_SOURCE_DIR}/launcher/make_icon.py ${_jzsetup_icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/launcher/make_icon.py
  COMMENT "Drawing the installer's icon")
add_custom_target(jzsetup_icon DEPENDS ${_jzsetup_icon})
# GDI+ is not one of the DLLs Windows always takes from System32: loaded before the entry, it
# would be searched for in the installer's own (download) folder first. It is delay-loaded, so
# that it loads on the first call, after the entry has limited the search to System32.
string(REPLACE "windres" "dlltool" _dlltool "${CMAKE_RC_COMPILER}")
string(REPLACE "windres" "nm" _nm "${CMAKE_RC_COMPILER}")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_triple x86_64-w64-mingw32)
else()
  set(_triple i686-w64-mingw32)
endif()
set(_gdiplus_delay ${CMAKE_CURRENT_BINARY_DIR}/libgdiplus_delay.a)
add_custom_command(OUTPUT ${_gdiplus_delay}
  COMMAND ${SETUP_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/payload/make_delaylib.py ${_nm}
          ${_dlltool} /usr/${_triple}/lib/libgdiplus.a gdiplus.dll ${_gdiplus_delay}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/payload/make_delaylib.py
  COMMENT "Making the delay-load library of gdiplus.dll")
add_custom_target(jzsetup_gdiplus_delay DEPENDS ${_gdiplus_delay})

# One installer: CLIENT is the client library target its payload carries, VERSION that client's
# version (four dotted numbers; the installer's own version block holds them in reverse order,
# 1.0.1.3014 -> 3014.1.0.1). The program lands in OUTPUT_DIRECTORY as OUTPUT_NAME.exe.
function(tandrel_add_jzsetup target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CLIENT;VERSION;OUTPUT_NAME;OUTPUT_DIRECTORY" "")
  set(_files
    $<TARGET_FILE:Tandrel>
    $<TARGET_FILE:${arg_CLIENT}>
    ${_bin}/res.dll
    $<TARGET_FILE:vqnetwork>
    $<TARGET_FILE:vqaudio>
    $<TARGET_FILE:vqcommon>
    $<TARGET_FILE:live>
    $<TARGET_FILE:gmesdk>
    $<TARGET_FILE:uninstall>
    ${_bin}/libuv.dll
    ${_bin}/libcurl.dll
    ${_bin}/libstdc++-6.dll
    ${_bin}/${_gcc_runtime}
    ${_bin}/libwinpthread-1.dll)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_payload)
  add_custom_command(OUTPUT ${_dir}/bin.7z
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${SETUP_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/payload/stage_payload.py ${_dir}
            ${_payload_arch} ${SETUP_7ZZ} ${CMAKE_STRIP} ${_files}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/payload/stage_payload.py
            ${CMAKE_CURRENT_SOURCE_DIR}/payload/pe_image.py ${_files}
    COMMENT "Staging and packing the payload of ${target}")
  add_custom_target(${target}_payload DEPENDS ${_dir}/bin.7z)
  add_dependencies(${target}_payload res Tandrel ${arg_CLIENT} vqnetwork vqaudio vqcommon live
                   gmesdk uninstall)

  string(REPLACE "." ";" _parts "${arg_VERSION}")
  list(REVERSE _parts)
  list(JOIN _parts "," SETUP_FILEVERSION)
  list(JOIN _parts "." SETUP_VERSION_TEXT)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/jzsetup/setup_version.h.in ${_dir}/setup_version.h
                 @ONLY)
  set(_rc ${_dir}/jzsetup.rc.obj)
  add_custom_command(OUTPUT ${_rc}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${CMAKE_CURRENT_SOURCE_DIR}/res
            -I ${CMAKE_CURRENT_BINARY_DIR} -I ${_dir}
            ${CMAKE_CURRENT_SOURCE_DIR}/jzsetup/jzsetup.rc ${_rc}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/jzsetup/jzsetup.rc
            ${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest ${_jzsetup_icon}
            ${_dir}/bin.7z ${_dir}/setup_version.h
    COMMENT "Compiling the resources of ${target}")

  add_executable(${target} WIN32 jzsetup/jzsetup_main.cpp ${_rc})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME}
                        RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
  add_dependencies(${target} jzsetup_gdiplus_delay jzsetup_icon ${target}_payload)
  # Whole: its thunks take the GDI+ names before the ordinary import library is searched.
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${_gdiplus_delay}
                        -Wl,--no-whole-archive)
  target_link_libraries(${target} PRIVATE setupui)
  # A single file: the C and C++ runtimes are linked in, so nothing but system DLLs is loaded
  # from the folder it is started in.
  target_link_options(${target} PRIVATE -municode -static)
endfunction()

tandrel_add_jzsetup(jzsetup CLIENT roomhost VERSION "${TANDREL_CLIENT_VERSION}"
                    OUTPUT_NAME jzsetup OUTPUT_DIRECTORY ${_bin})
# The update build (tested build only): the same installer carrying the client of
# TANDREL_UPDATE_VERSION, under the name the client downloads it by.
if(TARGET roomhost_update)
  tandrel_add_jzsetup(jzsetup_update CLIENT roomhost_update VERSION "${TANDREL_UPDATE_VERSION}"
                      OUTPUT_NAME Tandrel_${TANDREL_UPDATE_VERSION}_Setup
                      OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/update)
endif()
