# Turns the help project (data-src/help: pages, stylesheet, toc.hhc) into plain HTML for the browser:
# every page of the contents, each with the contents appended as links, since a browser has no
# contents pane of its own. The pages stay windows-1251, as their own charset line says.
#   cmake -DSOURCE=<data-src/help> -DOUTPUT=<folder> -P help_html.cmake
file(READ ${SOURCE}/toc.hhc toc)
string(REGEX MATCHALL "<param name=\"Name\" value=\"[^\"]*\">[ \r\n]*<param name=\"Local\" value=\"[^\"]*\">"
       entries "${toc}")
set(contents "<hr>\n<ul class=\"contents\">\n")
set(pages "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*name=\"Name\" value=\"([^\"]*)\".*" "\\1" title "${entry}")
    string(REGEX REPLACE ".*name=\"Local\" value=\"([^\"]*)\".*" "\\1" page "${entry}")
    string(APPEND contents "<li><a href=\"${page}\">${title}</a></li>\n")
    list(APPEND pages ${page})
endforeach()
string(APPEND contents "</ul>\n")
if(NOT pages)
    message(FATAL_ERROR "no pages in ${SOURCE}/toc.hhc")
endif()

file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
file(COPY ${SOURCE}/style.css DESTINATION ${OUTPUT})
foreach(page IN LISTS pages)
    file(READ ${SOURCE}/${page} text)
    string(REPLACE "</body>" "${contents}</body>" text "${text}")
    file(WRITE ${OUTPUT}/${page} "${text}")
endforeach()
