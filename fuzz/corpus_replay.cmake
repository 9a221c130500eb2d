# Every fuzz target's corpus replayed as a test in the legs that build the
# tests: each fuzz/*_fuzz.cpp linked with the module's objects and the plain
# main of corpus_replay.cpp, run over fuzz/corpus/<target>/.  A target
# without a corpus fails its test, so that none is left out unseen.
file(GLOB VKS_REPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
foreach(source IN LISTS VKS_REPLAY_SOURCES)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name}_replay ${source} ${CMAKE_CURRENT_LIST_DIR}/corpus_replay.cpp)
  target_link_libraries(${name}_replay PRIVATE vksutils_objects)
  add_test(NAME FuzzCorpus.${name}
    COMMAND ${name}_replay ${CMAKE_CURRENT_LIST_DIR}/corpus/${name})
  set_tests_properties(FuzzCorpus.${name} PROPERTIES TIMEOUT 120 LABELS fuzz_corpus)
endforeach()
