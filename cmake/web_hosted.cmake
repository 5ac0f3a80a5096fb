# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the folder for a web host from the one-file page: the page as
# index.html with a link to its web app manifest, the manifest, the icons
# and the service worker that keeps them for offline use.
#   cmake -DPAGE=srsdiag.html -DWORKER=service_worker.js -DICONS=res/icons
#         -DVERSION=0.1.0 -DOUT=hosted -P web_hosted.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# The manifest's link goes at the end of the head, which comes before the
# scripts the page carries.
file(READ ${PAGE} html)
string(FIND "${html}" "</head>" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no </head>")
endif()
string(SUBSTRING "${html}" 0 ${_at} _head)
string(SUBSTRING "${html}" ${_at} -1 _tail)
file(WRITE ${OUT}/index.html
     "${_head}<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
     "<link rel=\"apple-touch-icon\" href=\"srsdiag-256.png\">\n${_tail}")

# A PNG of 144 pixels or more lets a browser install it; the SVG scales to
# whatever a home screen wants.
file(COPY ${ICONS}/srsdiag-256.png ${ICONS}/srsdiag.svg DESTINATION ${OUT})
file(WRITE ${OUT}/manifest.webmanifest [=[{
  "name": "srsdiag",
  "short_name": "srsdiag",
  "description": "SRS airbag fault memory and cable firmware for 1993-2003 Opel cars",
  "id": "./",
  "start_url": "./",
  "scope": "./",
  "display": "standalone",
  "background_color": "#3a6ea5",
  "theme_color": "#0a246a",
  "icons": [
    {"src": "srsdiag-256.png", "sizes": "256x256", "type": "image/png"},
    {"src": "srsdiag.svg", "sizes": "any", "type": "image/svg+xml"}
  ]
}
]=])

set(_files "{")
set(_sep "")
foreach(_name index.html manifest.webmanifest srsdiag-256.png srsdiag.svg)
    file(SHA256 ${OUT}/${_name} _sum)
    string(APPEND _files "${_sep}\n    '${_name}': '${_sum}'")
    set(_sep ",")
endforeach()
string(APPEND _files ",\n}")
file(READ ${WORKER} worker)
string(REPLACE "@SRSDIAG_VERSION@" "${VERSION}" worker "${worker}")
string(REPLACE "@SRSDIAG_FILES@" "${_files}" worker "${worker}")
file(WRITE ${OUT}/sw.js "${worker}")
