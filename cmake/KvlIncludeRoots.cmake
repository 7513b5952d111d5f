# Include roots: what a target can include is what its include path holds, so the build gives each
# part of the project a folder of links holding just what others may include of it. This is how the
# build holds the order of the layers (docs/architecture.md), with two guarantees:
#   - the layers below the program (posix/, platform/, poweron/, machine/, bridge/) include only
#     what they link: each of their libraries publishes a root of its own folder alone, so the
#     machine cannot include the program, nor the platform the machine;
#   - nothing outside the platform and its tests includes a wing's internal/ header.
# kvl_check_include_roots (at the end of the top-level CMakeLists.txt) fails the configuration when
# a target breaks either.
#
# The platform is made of wings (platform/kernel, platform/help, and the wings of the windows layer
# in platform/user). A wing's headers are of two kinds:
#   - its public headers, straight in its folder: the Win32 and class library calls the program
#     makes, and the seams its tests drive. platform/SURFACE.md lists every name they declare, and
#     the test platform_surface_test holds the page to them;
#   - its internal headers, in its internal/ folder: what only the platform itself uses (the wing
#     and the wings above it). They are not on the page, and no target outside the platform can
#     include them.
# Tests of a wing's inside link kvlplatform_internal, which only targets in tests/ may link.
set(KVL_ROOTS_DIR ${CMAKE_BINARY_DIR}/include-roots)

# kvl_include_root(NAME SOURCE PREFIX): an include root holding only the folder SOURCE, as
# PREFIX/<its name> (posix, poweron, machine, bridge), in the variable NAME_root. A library
# outside the platform that publishes such a root, instead of the project's folder, lets those who
# link it include its headers and nothing beside them. A wing of the platform has roots of its own
# (kvl_wing_roots): a root of its whole folder would bring its internal/ folder with it.
function(kvl_include_root name source prefix)
  if(source MATCHES "^${PROJECT_SOURCE_DIR}/platform(/|$)")
    message(FATAL_ERROR "kvl_include_root: ${source} is in the platform; its wings' roots are "
      "made by kvl_wing_roots (platform/CMakeLists.txt)")
  endif()
  set(root ${KVL_ROOTS_DIR}/${name})
  file(MAKE_DIRECTORY ${root}/${prefix})
  get_filename_component(leaf ${source} NAME)
  if(NOT EXISTS ${root}/${prefix}/${leaf})
    file(CREATE_LINK ${source} ${root}/${prefix}/${leaf} SYMBOLIC)
  endif()
  set(${name}_root ${root} PARENT_SCOPE)
endfunction()

# kvl_wing_roots(NAME FOLDER PREFIX): the two include roots of the wing in FOLDER, both holding it
# at PREFIX/<folder's name>/, and an interface target for each:
#   kvlwing_NAME           its public headers, one link each (not the folder: that would bring
#                          internal/ with it);
#   kvlwing_NAME_internal  its internal/ folder, as PREFIX/<folder's name>/internal/.
# The links are made anew at every configuration (a header that is added or moved is a change of
# the folder, which re-runs it through CONFIGURE_DEPENDS).
set(KVL_ROOTS_DIR ${CMAKE_BINARY_DIR}/include-roots)
function(kvl_wing_roots name folder prefix)
  get_filename_component(leaf ${folder} NAME)
  set(public ${KVL_ROOTS_DIR}/${name}/${prefix}/${leaf})
  set(internal ${KVL_ROOTS_DIR}/${name}-internal/${prefix}/${leaf})
  file(MAKE_DIRECTORY ${public} ${internal})
  # Links alone live here; removing a link leaves what it names alone.
  file(GLOB stale LIST_DIRECTORIES false ${public}/*)
  if(stale)
    file(REMOVE ${stale})
  endif()
  if(IS_SYMLINK ${internal}/internal)
    file(REMOVE ${internal}/internal)
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${public}/${file} SYMBOLIC)
  endforeach()
  if(IS_DIRECTORY ${folder}/internal)
    file(CREATE_LINK ${folder}/internal ${internal}/internal SYMBOLIC)
  endif()
  add_library(kvlwing_${name} INTERFACE)
  target_include_directories(kvlwing_${name} INTERFACE ${KVL_ROOTS_DIR}/${name})
  add_library(kvlwing_${name}_internal INTERFACE)
  target_include_directories(kvlwing_${name}_internal INTERFACE ${KVL_ROOTS_DIR}/${name}-internal)
  if(NOT TARGET kvlplatform_internal)
    add_library(kvlplatform_internal INTERFACE)
  endif()
  target_link_libraries(kvlplatform_internal INTERFACE kvlwing_${name}_internal)
endfunction()

# The project's own folders outside the platform, for the targets that stand above every layer
# (the program, the tests, the benchmarks and the fuzzers: app/, tests/, bench/ and fuzz/ put it
# on their include path): the whole source tree would put every platform header, internal ones
# included, on their include path. They take the platform's headers from the wings' public roots
# (kvlkernel, kvluser_headers). No layer below the program may see it.
set(KVL_SOURCE_VIEW ${KVL_ROOTS_DIR}/project)
file(MAKE_DIRECTORY ${KVL_SOURCE_VIEW})
foreach(folder app bridge machine poweron posix tests bench fuzz)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} AND NOT EXISTS ${KVL_SOURCE_VIEW}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${KVL_SOURCE_VIEW}/${folder} SYMBOLIC)
  endif()
endforeach()

# Every target of DIR and the folders below it.
function(kvl_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kvl_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The include folders TARGET compiles with: its own and the usage requirements of what it links,
# transitively (a private dependency of a library it links brings none: $<LINK_ONLY:...>).
function(kvl_include_folders_reached target out)
  get_target_property(folders ${target} INCLUDE_DIRECTORIES)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT folders)
    set(folders "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(values ${t} INTERFACE_INCLUDE_DIRECTORIES)
    if(values)
      list(APPEND folders ${values})
    endif()
    get_target_property(values ${t} INTERFACE_LINK_LIBRARIES)
    if(values)
      list(APPEND queue ${values})
    endif()
  endwhile()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The rules, for every target: the source tree itself and the platform's source folders are on no
# include path (the roots stand for them); a target of a layer below the program (posix/,
# platform/, poweron/, machine/, bridge/) reaches no project view, directly or through what it
# links; and a target outside the platform and its tests reaches no internal root.
function(kvl_check_include_roots)
  kvl_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
    get_target_property(type ${target} TYPE)
    foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND prop STREQUAL "INCLUDE_DIRECTORIES")
        continue()
      endif()
      get_target_property(values ${target} ${prop})
      foreach(value ${values})
        if(value STREQUAL PROJECT_SOURCE_DIR OR value MATCHES "^${PROJECT_SOURCE_DIR}/platform(/|$)")
          message(FATAL_ERROR "${where}: target ${target} puts ${value} on its include path, which "
            "reaches the platform's internal/ headers. Use the project's view (${KVL_SOURCE_VIEW}) "
            "for its own folders and link the platform's public roots (kvlkernel, "
            "kvluser_headers); see cmake/KvlIncludeRoots.cmake.")
        endif()
      endforeach()
    endforeach()
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    kvl_include_folders_reached(${target} folders)
    if(where MATCHES "^(posix|platform|poweron|machine|bridge)(/|$)")
      if(KVL_SOURCE_VIEW IN_LIST folders)
        message(FATAL_ERROR "${where}: target ${target} reaches ${KVL_SOURCE_VIEW}, the project's "
          "view, which holds the layers above it (the program among them): a layer below the "
          "program includes only what it links, through the include roots of the libraries it "
          "links (kvl_include_root); see cmake/KvlIncludeRoots.cmake.")
      endif()
    endif()
    if(where MATCHES "^(platform|tests)(/|$)")
      continue()
    endif()
    foreach(folder ${folders})
      if(folder MATCHES "^${KVL_ROOTS_DIR}/[^/]+-(internal|moved)$")
        message(FATAL_ERROR "${where}: target ${target} reaches ${folder}, a root of internal "
          "headers of the platform: only the platform's own targets and its tests may include "
          "them. Make the header public (and list it in platform/SURFACE.md) or keep the target "
          "off it.")
      endif()
    endforeach()
  endforeach()
endfunction()
