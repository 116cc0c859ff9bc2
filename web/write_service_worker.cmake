# cmake -DSITE=DIR -DTEMPLATE=FILE -P write_service_worker.cmake: SITE/sw.js from TEMPLATE, listing
# the files of the site to keep at once (not the data files and the program's page, kept as the
# page fetched them, nor the worker's program, which only ?engine=worker asks for, nor the icons,
# which browsers fetch apart) and a version made from the contents of every file.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(kept "'./'")
set(hashes "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
  if(file MATCHES "^(data/|icons/|vampires_worker\\.)" OR file STREQUAL "favicon.ico" OR file STREQUAL "run.html")
    continue()
  endif()
  string(APPEND kept ", '${file}'")
endforeach()
string(SHA256 SITE_VERSION "${hashes}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
set(SITE_FILES "${kept}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
