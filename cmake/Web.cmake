# The game on a web page: velkrane.js + velkrane.wasm with index.html and its
# CSS, all in one folder (site/) that any static web server can serve.
#
# The page's own script (velkrane-page.js) goes into velkrane.js ahead of the
# generated code, so it shares the module with the file system and storage;
# velkrane-access.js (speech, the live region, the text mirror) follows it.
# Sleeps hand the page back to the browser through Asyncify.
set(VK_WEB_DIR ${PROJECT_SOURCE_DIR}/backends/web)
set(VK_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The driver's coach (the desktop's library, where the web build has it too).
if(NOT TARGET vk_coach)
  file(GLOB VK_COACH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/coach/*.cpp)
  add_library(vk_coach STATIC ${VK_COACH_SOURCES})
  target_link_libraries(vk_coach PUBLIC velkrane_game)
endif()

file(GLOB VK_WEB_SOURCES CONFIGURE_DEPENDS ${VK_WEB_DIR}/*.cpp ${PROJECT_SOURCE_DIR}/app/web/*.cpp)
add_executable(velkrane-web ${VK_WEB_SOURCES})
# wasm-ld finds symbols in any archive order, so no link group is needed.
target_link_libraries(velkrane-web PRIVATE ${vk_game_libs} vk_controls vk_announce vk_lessons_web vk_coach
                      vk_settings)
set_target_properties(velkrane-web PROPERTIES
  OUTPUT_NAME velkrane
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${VK_SITE_DIR}
  LINK_DEPENDS "${VK_WEB_DIR}/page/velkrane-page.js;${VK_WEB_DIR}/page/velkrane-access.js;${VK_WEB_DIR}/page/velkrane-lessons.js")
target_link_options(velkrane-web PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web
  -lidbfs.js
  # SHELL: keeps both --pre-js (CMake drops a repeated option otherwise).
  "SHELL:--pre-js ${VK_WEB_DIR}/page/velkrane-page.js"
  "SHELL:--pre-js ${VK_WEB_DIR}/page/velkrane-access.js"
  "SHELL:--pre-js ${VK_WEB_DIR}/page/velkrane-lessons.js")

# The lessons on the page: the desktop's lesson files and judge, with the
# coach's energy meter they grade by.
file(GLOB VK_LESSONS_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/lessons/*.cpp)
add_library(vk_lessons_web STATIC ${VK_LESSONS_WEB_SOURCES})
target_link_libraries(vk_lessons_web PUBLIC ${vk_game_libs} vk_controls vk_settings vk_coach)

# The lesson files go into site/lessons/ with a list of their names, which
# the page fetches them by; the offline list then holds them too.
file(GLOB vk_lesson_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/lessons/*.ini
     ${PROJECT_SOURCE_DIR}/data/lessons/*.sav)
set(vk_lesson_names "")
set(vk_lesson_outputs ${VK_SITE_DIR}/lessons/index.txt)
set(vk_lesson_copies)
foreach(f IN LISTS vk_lesson_files)
  get_filename_component(name "${f}" NAME)
  string(APPEND vk_lesson_names "${name}\n")
  list(APPEND vk_lesson_outputs ${VK_SITE_DIR}/lessons/${name})
  list(APPEND vk_lesson_copies COMMAND ${CMAKE_COMMAND} -E copy ${f} ${VK_SITE_DIR}/lessons/${name})
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lessons-index.txt CONTENT "${vk_lesson_names}")
add_custom_command(OUTPUT ${vk_lesson_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VK_SITE_DIR}/lessons
  ${vk_lesson_copies}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/lessons-index.txt ${VK_SITE_DIR}/lessons/index.txt
  DEPENDS ${vk_lesson_files} ${CMAKE_BINARY_DIR}/lessons-index.txt
  COMMENT "The lesson files for the page"
  VERBATIM)
add_custom_target(velkrane-web-lessons ALL DEPENDS ${vk_lesson_outputs})

# The static page beside the program.
set(vk_page_outputs)
foreach(name index.html velkrane.css velkrane.webmanifest)
  add_custom_command(OUTPUT ${VK_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${VK_WEB_DIR}/page/${name} ${VK_SITE_DIR}/${name}
    DEPENDS ${VK_WEB_DIR}/page/${name}
    VERBATIM)
  list(APPEND vk_page_outputs ${VK_SITE_DIR}/${name})
endforeach()
add_custom_target(velkrane-page ALL DEPENDS ${vk_page_outputs})
add_dependencies(velkrane-web velkrane-page)

# The page's icons, drawn by the desktop build's icon maker (it needs libpng
# and the headless platform, so it runs on the build machine, not in the
# browser). A desktop build of the same source lends it.
set(VK_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/default" CACHE PATH
    "A desktop build of this source, whose velkrane-icons draws the page's icons")
if(NOT EXISTS "${VK_HOST_BUILD_DIR}/CMakeCache.txt")
  # None yet: the default preset's, configured here (the build then compiles
  # only what the icon maker needs).
  message(STATUS "Configuring the desktop build in ${VK_HOST_BUILD_DIR} for the icon maker")
  if(VK_HOST_BUILD_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build/default")
    set(vk_host_configure ${CMAKE_COMMAND} --preset default)
  else()
    set(vk_host_configure ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${VK_HOST_BUILD_DIR}
        -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  endif()
  # Without the web toolchain's settings, which are not the desktop's.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=EMCC_CFLAGS
                          ${vk_host_configure}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE vk_host_result
    OUTPUT_QUIET)
  if(NOT vk_host_result EQUAL 0)
    message(FATAL_ERROR "The web page's icons are drawn by a desktop build's velkrane-icons, and "
      "${VK_HOST_BUILD_DIR} could not be configured (it needs the desktop's packages: "
      "scripts/install-deps.sh). Set VK_HOST_BUILD_DIR to a configured desktop build.")
  endif()
endif()
set(vk_icon_tool "${VK_HOST_BUILD_DIR}/packaging/velkrane-icons")
add_custom_target(velkrane-web-icon-tool
  # A build of its own, outside this make's job server.
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
          ${CMAKE_COMMAND} --build "${VK_HOST_BUILD_DIR}" --target velkrane-icons --parallel 4
  BYPRODUCTS "${vk_icon_tool}"
  COMMENT "The icon maker of the desktop build"
  VERBATIM)
set(vk_icon_sizes 192 512) # what an installed web app asks for
set(vk_icon_outputs)
set(vk_icon_copies)
foreach(size IN LISTS vk_icon_sizes)
  list(APPEND vk_icon_outputs ${VK_SITE_DIR}/icons/velkrane-${size}.png)
  list(APPEND vk_icon_copies COMMAND ${CMAKE_COMMAND} -E copy
    ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/velkrane.png ${VK_SITE_DIR}/icons/velkrane-${size}.png)
endforeach()
add_custom_command(OUTPUT ${vk_icon_outputs}
  COMMAND "${vk_icon_tool}" ${CMAKE_BINARY_DIR}/icons velkrane ${vk_icon_sizes}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VK_SITE_DIR}/icons
  ${vk_icon_copies}
  DEPENDS "${vk_icon_tool}" velkrane-web-icon-tool
  COMMENT "Drawing the page's icons"
  VERBATIM)
add_custom_target(velkrane-web-icons ALL DEPENDS ${vk_icon_outputs})

# The service worker lists every file in site/ when the rest is built, and
# names its cache after them. Whatever else goes into site/ (lessons, ...)
# must be built before it: add its target to velkrane-offline's dependencies.
add_custom_target(velkrane-offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${VK_SITE_DIR} -DTEMPLATE=${VK_WEB_DIR}/page/velkrane-sw.js.in
          -DOUT=${VK_SITE_DIR}/velkrane-sw.js -DVERSION=${PROJECT_VERSION}
          -P ${PROJECT_SOURCE_DIR}/cmake/WebCacheList.cmake
  BYPRODUCTS ${VK_SITE_DIR}/velkrane-sw.js
  COMMENT "Listing the page's files for its offline copy"
  VERBATIM)
add_dependencies(velkrane-offline velkrane-web velkrane-page velkrane-web-icons velkrane-web-lessons)

# The runs the page keeps, and their debriefs.
include(${PROJECT_SOURCE_DIR}/cmake/WebRuns.cmake)
