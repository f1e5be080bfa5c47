# What `cmake --graphviz=docs/layers.dot .` (run in a build folder) draws: the
# engine layers, the game and the tools library with the system libraries
# each one links, without executables, tests and the level server.
set(GRAPHVIZ_GRAPH_NAME "layers")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^/.*" "^fuzz_" "^quillo_server$" "PkgConfig::SERVER_DEPS" "PkgConfig::FREETYPE"
    "PkgConfig::VORBISENC" "benchmark::" "Threads::Threads" "^m$")
