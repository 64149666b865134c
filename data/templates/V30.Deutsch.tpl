## Templates of the cordless variant V30 (QMX V3.0, the older generation), German command syntax.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).
## The older generation's batches are those of V70 without what it lacks: the catalogue leaves out
## BRQULWChange, KrmblExtend2, KrmblExtendNull2, Vvl2 and Vvlsakz2. A template of V70 that names a
## placeholder cordavo3 has not (Eco_Mode, Easy_Services, Enhanced_Sec, VNR_DPLN) or writes card data above
## CDAC position 963 is given here in the older form (the shipped-template tests refuse the others).
## The files of row V34 (and V35/V22 BSName) come from this source too.

@inherit V70
