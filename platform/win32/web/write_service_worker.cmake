# Writes the page's service worker: its release is the digest of the
# files it keeps, which it lists.
#   cmake -DFOLDER=… -DKEPT="a;b" -DKEPT_WHEN_ASKED="c;d" -DTEMPLATE=… -DOUTPUT=… -P write_service_worker.cmake
set(digests "")
foreach(list KEPT KEPT_WHEN_ASKED)
  set(quoted "")
  foreach(file IN LISTS ${list})
    file(SHA256 "${FOLDER}/${file}" digest)
    string(APPEND digests "${digest} ${file}\n")
    list(APPEND quoted "'${file}'")
  endforeach()
  list(JOIN quoted ", " VORLAN_PAGE_${list})
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 16 VORLAN_PAGE_RELEASE)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
