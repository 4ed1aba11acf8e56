# JUCE from the system's juce-modules-source, compiled once into the static
# library `brelanza_juce`. The JUCE bridge, the user interface, the tools, the
# tests and the deliverables link it, so no target recompiles JUCE; only the
# plug-in client code is compiled in the plug-in target itself.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

# The distribution's JUCE modules carry no bundled codecs, image loaders or
# zlib: their system counterparts are linked instead.
pkg_check_modules(BRELANZA_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib libcurl)
# Headers only: JUCE loads JACK at run time when it is there.
pkg_check_modules(BRELANZA_JACK REQUIRED IMPORTED_TARGET jack)

add_library(brelanza_juce STATIC)

target_link_libraries(brelanza_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_audio_basics
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_cryptography
        juce::juce_data_structures
        juce::juce_events
        juce::juce_core
    PUBLIC
        PkgConfig::BRELANZA_JUCE_SYSTEM_LIBS
        ${CMAKE_DL_LIBS}
        Threads::Threads)

target_include_directories(brelanza_juce PRIVATE ${BRELANZA_JACK_INCLUDE_DIRS})

target_compile_definitions(brelanza_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    # MP3 takes go through libmpg123: JUCE's decoder writes past its arrays
    # on damaged files.
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_ALSA=1
    JUCE_JACK=1
    "JUCE_JACK_CLIENT_NAME=\"Brelanza Tollan OD\""
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Lets tests pump the message loop (runDispatchLoopUntil); the product's
    # menus and alerts are all asynchronous and never run a modal loop.
    JUCE_MODAL_LOOPS_PERMITTED=1)

# Whoever links brelanza_juce sees the module headers with exactly the
# configuration the modules were compiled with. SYSTEM keeps JUCE's own
# warnings out of our builds.
target_include_directories(brelanza_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:brelanza_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(brelanza_juce INTERFACE
    $<TARGET_PROPERTY:brelanza_juce,COMPILE_DEFINITIONS>)
target_compile_features(brelanza_juce PUBLIC cxx_std_20)

# A plug-in must not export JUCE's symbols: a host built on JUCE would bind
# to them instead of its own.
set_target_properties(brelanza_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
