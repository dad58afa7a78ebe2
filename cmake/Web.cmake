# The game on a web page: velkrane.js + velkrane.wasm with index.html and its
# CSS, all in one folder (site/) that any static web server can serve.
#
# The page's own script (velkrane-page.js) goes into velkrane.js ahead of the
# generated code, so it shares the module with the file system and storage.
# Sleeps hand the page back to the browser through Asyncify.
set(VK_WEB_DIR ${PROJECT_SOURCE_DIR}/src/platform/web)
set(VK_SITE_DIR ${CMAKE_BINARY_DIR}/site)

file(GLOB VK_WEB_SOURCES CONFIGURE_DEPENDS ${VK_WEB_DIR}/*.cpp)
add_executable(velkrane-web ${VK_WEB_SOURCES})
# wasm-ld finds symbols in any archive order, so no link group is needed.
target_link_libraries(velkrane-web PRIVATE ${vk_game_libs})
set_target_properties(velkrane-web PROPERTIES
  OUTPUT_NAME velkrane
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${VK_SITE_DIR}
  LINK_DEPENDS ${VK_WEB_DIR}/page/velkrane-page.js)
target_link_options(velkrane-web PRIVATE
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web
  -lidbfs.js
  --pre-js ${VK_WEB_DIR}/page/velkrane-page.js)

# The static page beside the program.
set(vk_page_outputs)
foreach(name index.html velkrane.css)
  add_custom_command(OUTPUT ${VK_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${VK_WEB_DIR}/page/${name} ${VK_SITE_DIR}/${name}
    DEPENDS ${VK_WEB_DIR}/page/${name}
    VERBATIM)
  list(APPEND vk_page_outputs ${VK_SITE_DIR}/${name})
endforeach()
add_custom_target(velkrane-page ALL DEPENDS ${vk_page_outputs})
add_dependencies(velkrane-web velkrane-page)
