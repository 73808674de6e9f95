# Writes the service worker (SITE/sw.js from sw.js.in) with the list of the
# site's files and a version derived from their contents, so that every build
# that changes a file gives the browser a new service worker and a new cache.
# First it writes SITE/index.html from PAGE, with the program's size (the
# page's progress bar counts the bytes of the wasm as they arrive).
#   cmake -DSITE=folder -DTEMPLATE=sw.js.in -DPAGE=index.html -DFILES="a;b;c" -P site_version.cmake
file(SIZE ${SITE}/qirodemo.wasm QIRO_WASM_BYTES)
configure_file(${PAGE} ${SITE}/index.html @ONLY)
set(hashes "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND list "\"${file}\",\n  ")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 QIRO_SITE_VERSION)
string(STRIP "${list}" QIRO_SITE_FILES)
string(REGEX REPLACE ",$" "" QIRO_SITE_FILES "${QIRO_SITE_FILES}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
