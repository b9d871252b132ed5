# The soak (bench/soak.cpp): a benchmark whose one-loop form the tests run, so both the benchmark
# build and the test build make it.
add_executable(soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(soak PRIVATE pb_host)
if(TARGET pb_frontend)
    target_link_libraries(soak PRIVATE pb_frontend)
    target_compile_definitions(soak PRIVATE PB_SOAK_WINDOW)
endif()
set_target_properties(soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
