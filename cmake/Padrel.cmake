# Shared build rules: every folder is one static library made of the sources it holds.

# The libraries, bottom up: each links and includes only the ones before it
# (tests/support/CheckLayers.cmake holds every include to this order).
set(PADREL_LAYERS platform itemframework browserservices appframework mapengine databrowser
    gps tides routing terrain3d product)

# Under the address sanitizer the programs keep Mesa's software driver loaded to the end: Mesa
# unloads it at exit, before the leak checker runs, and what it keeps would go unnamed
# (tests/support/lsan.supp names it).
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
    find_file(PADREL_MESA_DRIVER swrast_dri.so
        PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
endif()

add_library(padrel_warnings INTERFACE)
target_compile_options(padrel_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>)

# padrel_library(<name> [DEPS <public libs>...] [PRIVATE_DEPS <libs>...]
#                [ONLY <file names>...] [EXCLUDE <file names>...])
# Sources are the folder's .cpp files; ONLY keeps just the named ones, EXCLUDE drops the named ones.
function(padrel_library name)
    cmake_parse_arguments(P "" "" "DEPS;PRIVATE_DEPS;ONLY;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # A subfolder with a CMakeLists.txt of its own is a library of its own.
    file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(sub IN LISTS sublists)
        get_filename_component(subdir ${sub} DIRECTORY)
        list(FILTER srcs EXCLUDE REGEX "^${subdir}/")
        list(FILTER hdrs EXCLUDE REGEX "^${subdir}/")
    endforeach()
    if(P_ONLY)
        set(kept "")
        foreach(f IN LISTS P_ONLY)
            if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
                list(APPEND kept ${CMAKE_CURRENT_SOURCE_DIR}/${f})
            endif()
        endforeach()
        set(srcs ${kept})
    endif()
    foreach(ex IN LISTS P_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "/${ex}$")
    endforeach()
    if(srcs)
        # The headers are listed too, so that automoc sees a Q_OBJECT added to one later.
        set(own_hdrs "")
        foreach(src IN LISTS srcs)
            string(REGEX REPLACE "\\.cpp$" ".h" h ${src})
            if(h IN_LIST hdrs)
                list(APPEND own_hdrs ${h})
            endif()
        endforeach()
        add_library(${name} STATIC ${srcs} ${own_hdrs})
        target_link_libraries(${name} PUBLIC ${P_DEPS} PRIVATE ${P_PRIVATE_DEPS} padrel_warnings)
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${P_DEPS})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    endif()
endfunction()
