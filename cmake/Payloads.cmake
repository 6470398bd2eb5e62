# The setup's payloads, made at build time by tools/payloads, and
# kestrova_embed_payloads(TARGET), which builds them into a program so that
# platform/resources.h finds them by name: "LICE" (agreement text), "LICEHTML"
# (the agreement as an HTML fragment), "PRZY" (sample portfele.db), "SRVC"
# (ZIP with AktKVSRV.exe).
set(KESTROVA_PAYLOAD_DIR ${CMAKE_BINARY_DIR}/payloads)
set(KESTROVA_PAYLOAD_LICE ${KESTROVA_PAYLOAD_DIR}/Licencja.txt)
set(KESTROVA_PAYLOAD_LICEHTML ${KESTROVA_PAYLOAD_DIR}/Licencja.html)
set(KESTROVA_PAYLOAD_PRZY ${KESTROVA_PAYLOAD_DIR}/portfele.db)
set(KESTROVA_PAYLOAD_SRVC ${KESTROVA_PAYLOAD_DIR}/AktKVSRV.zip)

function(kestrova_embed_payloads target)
  kestrova_embed_resources(${target}
    LICE=${KESTROVA_PAYLOAD_LICE}
    LICEHTML=${KESTROVA_PAYLOAD_LICEHTML}
    PRZY=${KESTROVA_PAYLOAD_PRZY}
    SRVC=${KESTROVA_PAYLOAD_SRVC})
  add_dependencies(${target} kv_payloads)
endfunction()
