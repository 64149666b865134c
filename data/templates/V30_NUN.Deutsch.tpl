## Templates of V30_NUN (QMX V3.0 with the overlapping numbering plan), German command syntax; the rest come
## from V30, the numbering-plan templates from V70_NUN.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).

@inherit V30 V70_NUN
