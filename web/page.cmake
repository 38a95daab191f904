# Puts the page together (cmake -DSOURCE=web/ -DLOADER=loader/ -DPAGE=page/
# -P page.cmake): index.html as it is, nxview.js as the page's own script
# followed by emscripten's loader, and the WebAssembly module.
file(MAKE_DIRECTORY ${PAGE})
file(COPY_FILE ${SOURCE}/index.html ${PAGE}/index.html)
file(READ ${SOURCE}/nxview_page.js page_script)
file(READ ${LOADER}/nxview.js loader_script)
file(WRITE ${PAGE}/nxview.js "${page_script}\n${loader_script}")
file(COPY_FILE ${LOADER}/nxview.wasm ${PAGE}/nxview.wasm)
