# Writes the page and the service worker. First SITE/index.html from PAGE,
# with the program's size (the page's progress bar counts the bytes of the
# wasm as they arrive) and, when the demo has a home page (HOMEPAGE, an
# absolute address ending with /), the absolute addresses that link previews
# need; without one those tags are left out. Then SITE/sw.js from sw.js.in,
# with the list of the site's files, each with its SHA-256 in the form of a
# fetch's integrity option, and a version derived from them, so that every
# build that changes a file gives the browser a new service worker and a new
# cache. index.html is listed as "./", the address the page is visited at.
#   cmake -DSITE=folder -DTEMPLATE=sw.js.in -DPAGE=index.html -DFILES="a;b;c" \
#         [-DHOMEPAGE=https://host/path/] -P site_version.cmake

# A hash in hexadecimal as base64 (RFC 4648, with padding), three bytes at a
# time.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER 6)
      set(left 6)
    endif()
    string(SUBSTRING "${hex}" ${at} ${left} group)
    # The last group is filled up with zero bits; "=" stands for each
    # missing byte.
    set(padding "")
    while(left LESS 6)
      string(APPEND group "00")
      string(APPEND padding "=")
      math(EXPR left "${left} + 2")
    endwhile()
    math(EXPR value "0x${group}")
    string(LENGTH "${padding}" missing)
    math(EXPR digits "4 - ${missing}")
    foreach(shift 18 12 6 0)
      if(digits GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 digit)
        string(APPEND result "${digit}")
        math(EXPR digits "${digits} - 1")
      endif()
    endforeach()
    string(APPEND result "${padding}")
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(SIZE ${SITE}/qirodemo.wasm QIRO_WASM_BYTES)
set(QIRO_SHARE_TAGS "")
if(HOMEPAGE)
  if(NOT HOMEPAGE MATCHES "^https?://[^/]+/([^ \"<>]*/)?$")
    message(FATAL_ERROR "The home page must be an absolute http(s) address ending with /, not \"${HOMEPAGE}\"")
  endif()
  string(CONCAT QIRO_SHARE_TAGS
    "<meta property=\"og:url\" content=\"${HOMEPAGE}\">\n"
    "<meta property=\"og:image\" content=\"${HOMEPAGE}share.png\">\n"
    "<meta property=\"og:image:width\" content=\"640\">\n"
    "<meta property=\"og:image:height\" content=\"480\">")
endif()
configure_file(${PAGE} ${SITE}/index.html @ONLY)

set(hashes "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  hex_to_base64(${hash} integrity)
  if(file STREQUAL "index.html")
    set(file "./")
  endif()
  string(APPEND list "[\"${file}\", \"sha256-${integrity}\"],\n  ")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 QIRO_SITE_VERSION)
string(STRIP "${list}" QIRO_SITE_FILES)
string(REGEX REPLACE ",$" "" QIRO_SITE_FILES "${QIRO_SITE_FILES}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
