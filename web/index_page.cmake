# Writes the page (index.html) with the sizes of the files it loads, so its progress bar counts
# bytes out of the whole from the first moment: cmake -DSOURCE=... -DOUTPUT=... -DDIR=... -P index_page.cmake
set(sizes "")
foreach(name cliffhop.js cliffhop.wasm cliffhop.data music.js music.data)
  file(SIZE ${DIR}/${name} size)
  string(APPEND sizes "\"${name}\": ${size}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
file(READ ${SOURCE} page)
string(REPLACE "/*@FILE_SIZES@*/{}" "{ ${sizes} }" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
