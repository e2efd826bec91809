# Sourced by the build scripts: a compiler cache, where the machine has one, makes a rebuild of the same
# sources quick. Paths are taken relative to the checkout, so clones in other folders share it. CMake
# takes the launcher from the environment when it configures a new build folder.
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
