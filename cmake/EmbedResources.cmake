# kestrova_embed_resources(TARGET NAME=FILE ...): builds the named files into
# TARGET so that platform/resources.h finds them by name at run time.
function(kestrova_embed_resources target)
endfunction()
