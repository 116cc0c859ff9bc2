# Compiler warnings, set per target. Every target gets -Wall -Wextra; the product's own code (the
# folders of VAMPIRES_PRODUCT_FOLDERS) also -Wshadow -Wconversion -Wpedantic. With VAMPIRES_WERROR
# (the default) a warning fails the build.
set(VAMPIRES_PRODUCT_FOLDERS common frontends explorers longmul vampgen apps)

# vampires_warnings(TARGET [PRODUCT]): the warnings of TARGET, raised with PRODUCT.
function(vampires_warnings target)
  cmake_parse_arguments(ARG "PRODUCT" "" "" ${ARGN})
  set(flags -Wall -Wextra)
  if(ARG_PRODUCT)
    list(APPEND flags -Wshadow -Wconversion -Wpedantic)
  endif()
  if(VAMPIRES_WERROR)
    list(APPEND flags -Werror)
  endif()
  target_compile_options(${target} PRIVATE ${flags})
endfunction()

# vampires_warnings_everywhere(DIR): vampires_warnings for every compiled target defined in DIR and
# the folders below it, PRODUCT where the target's folder is one of the product's. Called once, at
# the end of the top level, so that no target is left without them.
function(vampires_warnings_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" top "${relative}")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      if(top IN_LIST VAMPIRES_PRODUCT_FOLDERS)
        vampires_warnings(${target} PRODUCT)
      else()
        vampires_warnings(${target})
      endif()
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    vampires_warnings_everywhere(${folder})
  endforeach()
endfunction()
