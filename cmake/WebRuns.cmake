# The page's kept runs: the recorder in the page, and the debrief maker, a
# program of its own that the page runs in a worker.
#
# The recorder in the page: built as the rest of the page (no exception
# handling: the page's waits unwind through Asyncify).
file(GLOB vk_web_recorder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/recorder/*.cpp
     ${PROJECT_SOURCE_DIR}/backends/headless/*.cpp)
add_library(vk_web_recorder STATIC ${vk_web_recorder_sources})
target_link_libraries(vk_web_recorder PUBLIC ${vk_game_libs})
target_link_libraries(velkrane-web PRIVATE vk_web_recorder)

# The debrief maker: the desktop's replay and debrief (app/desktop's
# DebriefCommand), which end a replay by throwing, so everything in it is
# built with exception handling, apart from the page's own objects. No
# Asyncify: it never waits.
set(vk_debrief_subsystems ${VELKRANE_SUBSYSTEMS} recorder chart coach debrief)
set(vk_debrief_sources ${VELKRANE_FONT_SOURCE} ${PROJECT_SOURCE_DIR}/app/desktop/DebriefCommand.cpp
    ${PROJECT_SOURCE_DIR}/app/web/debrief/DebriefWorker.cpp)
file(GLOB vk_platform_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*.cpp
     ${PROJECT_SOURCE_DIR}/src/platform/surface/*.cpp ${PROJECT_SOURCE_DIR}/backends/headless/*.cpp)
list(APPEND vk_debrief_sources ${vk_platform_sources})
foreach(sub IN LISTS vk_debrief_subsystems)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${sub}/*.cpp)
  list(APPEND vk_debrief_sources ${sources})
endforeach()
add_executable(velkrane-debrief ${vk_debrief_sources})
target_include_directories(velkrane-debrief PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_compile_options(velkrane-debrief PRIVATE -fexceptions)
set_target_properties(velkrane-debrief PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${VK_SITE_DIR}
  LINK_DEPENDS "${VK_WEB_DIR}/page/velkrane-debrief-worker.js")
target_link_options(velkrane-debrief PRIVATE
  -fexceptions
  -sENVIRONMENT=worker
  -sALLOW_MEMORY_GROWTH
  -sFORCE_FILESYSTEM
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  "SHELL:--pre-js ${VK_WEB_DIR}/page/velkrane-debrief-worker.js")
add_dependencies(velkrane-offline velkrane-debrief)

# The page's side of the kept runs: storage, the debrief worker, the button.
target_link_options(velkrane-web PRIVATE "SHELL:--pre-js ${VK_WEB_DIR}/page/velkrane-runs.js")
set_property(TARGET velkrane-web APPEND PROPERTY LINK_DEPENDS "${VK_WEB_DIR}/page/velkrane-runs.js")
