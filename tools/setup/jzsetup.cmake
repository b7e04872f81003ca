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
set(SETUP_PAYLOAD_FILES
  $<TARGET_FILE:Tandrel>
  $<TARGET_FILE:roomhost>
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
set(_payload_dir ${CMAKE_CURRENT_BINARY_DIR}/jzsetup_payload)
add_custom_command(OUTPUT ${_payload_dir}/bin.7z
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_payload_dir}
  COMMAND ${SETUP_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/payload/stage_payload.py ${_payload_dir}
          ${_payload_arch} ${SETUP_7ZZ} ${CMAKE_STRIP} ${SETUP_PAYLOAD_FILES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/payload/stage_payload.py
          ${CMAKE_CURRENT_SOURCE_DIR}/payload/pe_image.py ${SETUP_PAYLOAD_FILES}
  COMMENT "Staging and packing the installer's payload")
add_custom_target(jzsetup_payload DEPENDS ${_payload_dir}/bin.7z)
add_dependencies(jzsetup_payload res Tandrel roomhost vqnetwork vqaudio vqcommon live gmesdk
                 uninstall)

set(_jzsetup_icon ${CMAKE_CURRENT_BINARY_DIR}/jzsetup.ico)
add_custom_command(OUTPUT ${_jzsetup_icon}
  COMMAND ${SETUP_PYTHON3} ${CMAKE_SOURCE_DIR}/launcher/make_icon.py ${_jzsetup_icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/launcher/make_icon.py
  COMMENT "Drawing the installer's icon")
set(_jzsetup_rc ${CMAKE_CURRENT_BINARY_DIR}/jzsetup.rc.obj)
add_custom_command(OUTPUT ${_jzsetup_rc}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${CMAKE_CURRENT_SOURCE_DIR}/res
          -I ${CMAKE_CURRENT_BINARY_DIR} -I ${_payload_dir}
          ${CMAKE_CURRENT_SOURCE_DIR}/jzsetup/jzsetup.rc ${_jzsetup_rc}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/jzsetup/jzsetup.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest ${_jzsetup_icon}
          ${_payload_dir}/bin.7z
  COMMENT "Compiling the installer's resources")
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

add_executable(jzsetup WIN32 jzsetup/jzsetup_main.cpp ${_jzsetup_rc})
add_dependencies(jzsetup jzsetup_gdiplus_delay)
# Whole: its thunks take the GDI+ names before the ordinary import library is searched.
target_link_libraries(jzsetup PRIVATE -Wl,--whole-archive ${_gdiplus_delay}
                      -Wl,--no-whole-archive)
add_dependencies(jzsetup jzsetup_payload)
target_link_libraries(jzsetup PRIVATE setupui)
# A single file: the C and C++ runtimes are linked in, so nothing but system DLLs is loaded
# from the folder it is started in.
target_link_options(jzsetup PRIVATE -municode -static)
