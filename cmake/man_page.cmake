# cmake -DSOURCE=page.1 -DOUTPUT=page.1 -DVERSION=x.y.z -P man_page.cmake
# A man page as installed: its footer names the program and this version,
# which the project's version sets in one place.
file(READ ${SOURCE} page)
string(REGEX REPLACE "\n\\.Os[^\n]*" "\n.Os etape3 ${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
