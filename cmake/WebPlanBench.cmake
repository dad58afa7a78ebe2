# The coach's planner as WebAssembly under node, with the page's compiler
# and flags: the plan time of the longest section on the page's engine. Not
# part of the page; built when asked for (--target velkrane-plan-bench) and
# run as `node build/web/velkrane-plan-bench.js` (see BENCHMARKS.md).
# The planner and the train model alone: the rest of the coach is not needed.
add_library(vk_coach_web STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/src/coach/Planner.cpp
            ${PROJECT_SOURCE_DIR}/src/coach/TrainModel.cpp ${PROJECT_SOURCE_DIR}/src/coach/CoachFeed.cpp
            ${PROJECT_SOURCE_DIR}/src/coach/Coach.cpp ${PROJECT_SOURCE_DIR}/src/coach/EnergyMeter.cpp)
target_link_libraries(vk_coach_web PUBLIC ${vk_game_libs})
add_executable(velkrane-plan-bench EXCLUDE_FROM_ALL
               ${PROJECT_SOURCE_DIR}/bench/web/PlanWebBench.cpp)
target_link_libraries(velkrane-plan-bench PRIVATE vk_coach_web ${vk_game_libs})
set_target_properties(velkrane-plan-bench PROPERTIES SUFFIX ".js")
# One file: node 18 and later have a fetch that this emcc's loader would
# take for a web page's, so the module is kept inside the script.
target_link_options(velkrane-plan-bench PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH -sSINGLE_FILE)
