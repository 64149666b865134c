## Templates of V70_NUN (overlapping numbering plan), English command syntax; the rest come from V70.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).

@inherit V70

@@ Sa1NUN
ADD-SA:STN,$EXTKRMB1$24,$WABEVV$,,VCE;
/* Sa1NUN.zdv: Head of the hunt group with virtual nodes (before the member lines).

@@ Sakz1NUN
/* Sakz1NUN.zdv: Hunt group with code, virtual nodes.
ADD-SA:STN,$EXTSAKENNZ$,$WABEVV$,,VCE;

@@ Sakz1NUNWabe
/* Sakz1NUNWabe.zdv: Dial plan: hunting code, virtual nodes.
ADD-WABE:$WABESAKENNZ$,$WABEVV$,,STN;

@@ KrmblwabeExtendNUN
/* KrmblwabeExtendNUN.zdv: Dial plan: remove the board's number block, virtual nodes.
DEL-WABE:CD,$WABEPREF$00&&$WABEPREF$23,$WABEVV$,,STN;

@@ TlnlregNUN
/* TlnlregNUN.zdv: Deletes the registration subscriber, virtual nodes.
DEL-QTLN:STNO=$EXTRUFNU$,TYPE=REG;

@@ TlnlregNUNWabe
/* TlnlregNUNWabe.zdv: Dial plan: remove the registration subscriber, virtual nodes.
DEL-WABE:CD,$WABERUFNU$,$WABEVV$,,STN;

@@ TlnmRuChaNUN
/* TlnmRuChaNUN.zdv: Number change of a master subscriber, virtual nodes.
CHA-QTLN:STNO=$EXTOLDRUFNU$,NEWSTNO=$EXTRUFNU$;

@@ TlnmRuChaNUNAddWabe
/* TlnmRuChaNUNAddWabe.zdv: Dial plan: new number of the master, virtual nodes.
ADD-WABE:$WABERUFNU$,$WABEVV$,,STN;

@@ TlnmRuChaNUNDelWabe
/* TlnmRuChaNUNDelWabe.zdv: Dial plan: remove the master's old number, virtual nodes.
DEL-WABE:CD,$WABEOLDRUFNU$,$WABEVV$,,STN;

@@ TlnsRuChaNUN
/* TlnsRuChaNUN.zdv: Number change of a slave subscriber, virtual nodes.
CHA-QTLN:STNO=$EXTOLDRUFNU$,NEWSTNO=$EXTRUFNU$,MSTNO=$MRUFNU$;

@@ TlnsRuChaNUNAddWabe
/* TlnsRuChaNUNAddWabe.zdv: Dial plan: new number of the slave, virtual nodes.
ADD-WABE:$WABERUFNU$,$WABEVV$,,STN;

@@ TlnsRuChaNUNDelWabe
/* TlnsRuChaNUNDelWabe.zdv: Dial plan: remove the slave's old number, virtual nodes.
DEL-WABE:CD,$WABEOLDRUFNU$,$WABEVV$,,STN;

@@ tlnwabeNUN
/* tlnwabeNUN.zdv: Dial plan: the subscriber's number, virtual nodes.
CHA-WABE:$WABERUFNU$,$WABEVV$;

@@ tlnwabeNUNWabe
/* tlnwabeNUNWabe.zdv: Dial plan: new entry of the number, virtual nodes.
ADD-WABE:$WABERUFNU$,$WABEVV$,,STN;

@@ tlnlwabeNUN
/* tlnlwabeNUN.zdv: Dial plan: remove the number, virtual nodes.
DEL-WABE:CD,$WABERUFNU$,$WABEVV$,,STN;

@@ tlnregNUN
/* tlnregNUN.zdv: Sets up the registration subscriber, virtual nodes.
ADD-QTLN:STNO=$EXTRUFNU$,TYPE=REG,WABE=$WABEVV$,NAME="REGISTRATION NUMBER";

@@ tlnregNUNWabe
/* tlnregNUNWabe.zdv: Dial plan: registration subscriber, virtual nodes.
ADD-WABE:$WABERUFNU$,$WABEVV$,,STN;

@@ VvNUN
/* VvNUN.zdv: Extension links, virtual nodes.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$EXTKRMB1$24,WABE=$WABEVV$,COS1=$VLVCOS$;

@@ VvNUNWabe
/* VvNUNWabe.zdv: Dial plan of the extension links, virtual nodes.
ADD-WABE:$EXTKRMB1$24&&$EXTKRMB1$$VV_END$,$WABEVV$,,STN;

@@ VvlsaNUN
/* VvlsaNUN.zdv: Deletes the hunt group, virtual nodes.
DEL-SA:STN,$EXTKRMB1$24,$WABEVV$;

@@ VvlNUNFirst
/* VvlNUNFirst.zdv: Deletes the extension links (first generation), virtual nodes.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$;

@@ VvlNUNFirstPilot
/* VvlNUNFirstPilot.zdv: Deletes the pilot number of the extension links, virtual nodes.
DEL-QVV:STNO=$EXTKRMB1$24;

@@ VvlNUNWabe
/* VvlNUNWabe.zdv: Dial plan: remove the extension links, virtual nodes.
DEL-WABE:CD,$EXTKRMB1$24&&$EXTKRMB1$$VV_END$,$WABEVV$,,STN;

@@ VvlNUNGac
/* VvlNUNGac.zdv: Removes the board from the GAC node table, virtual nodes.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=22,FORMAT=HEX,CMDARY=$MAX_CARD$;

@@ VvlsakzNUNFirst
/* VvlsakzNUNFirst.zdv: Deletes the hunt group with code (first generation), virtual nodes.
DEL-SA:STN,$EXTSAKENNZ$,$WABEVV$;

@@ VvlsakzsaNUN
/* VvlsakzsaNUN.zdv: Deletes code and hunt group, virtual nodes.
DEL-SA:STN,$EXTSAKENNZ$,$WABEVV$;

@@ VvlsakzsaNUNWabe
/* VvlsakzsaNUNWabe.zdv: Dial plan: remove the code, virtual nodes.
DEL-WABE:CD,$WABESAKENNZ$,$WABEVV$,,STN;

@@ VvlsakzNUNMWI
/* VvlsakzNUNMWI.zdv: Deletes the message waiting of the code, virtual nodes.
DEL-QMWI:STNO=$EXTSAKZMWI$;

@@ VvSakzNUN
/* VvSakzNUN.zdv: Extension links with code, virtual nodes.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$EXTKRMB1$24,SAKZ=$EXTSAKENNZ$,WABE=$WABEVV$;

@@ VvSakzNUNWabe
/* VvSakzNUNWabe.zdv: Dial plan of the code, virtual nodes.
ADD-WABE:$WABESAKENNZ$,$WABEVV$,,STN;

@@ VvSakzNUNSA
/* VvSakzNUNSA.zdv: Extension links with code and hunt group, virtual nodes.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$EXTSAKENNZ$,SA=YES,WABE=$WABEVV$;

@@ VvSakzNUNSAWabe
/* VvSakzNUNSAWabe.zdv: Dial plan of code and hunt group, virtual nodes.
ADD-WABE:$WABESAKENNZ$,$WABEVV$,,STN;

@@ VvWABENUN
/* VvWABENUN.zdv: Dial plan of the extension links, virtual nodes.
CHA-WABE:$EXTKRMB1$$PORTVON$&&$EXTKRMB1$$PORTBIS$,$WABEVV$;

@@ VvWABENUNWabe
/* VvWABENUNWabe.zdv: Dial plan: new entries of the extension links, virtual nodes.
ADD-WABE:$EXTKRMB1$$PORTVON$&&$EXTKRMB1$$PORTBIS$,$WABEVV$,,STN;

@@ SakzldeeNUN
/* SakzldeeNUN.zdv: Deletes the data hunt group with code, virtual nodes.
DEL-SA:STN,$EXTSAKENNZ$,$WABEVV$,,DTE;

@@ SakzldeeNUNWabe
/* SakzldeeNUNWabe.zdv: Dial plan: remove the data code, virtual nodes.
DEL-WABE:CD,$WABESAKENNZ$,$WABEVV$,,STN;

@@ SalDeeNUN
/* SalDeeNUN.zdv: Deletes the data hunt group, virtual nodes.
DEL-SA:STN,$EXTKRMB1$24,$WABEVV$,,DTE;

@@ TlnDeeMsnNUN
/* TlnDeeMsnNUN.zdv: Data subscriber with multiple number, virtual nodes.
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DTE,MSN=$EXTMSNNU$,WABE=$WABEVV$,TYPE=$DATA_TYPE$;

@@ TlnDeeMsnNUNFirst
/* TlnDeeMsnNUNFirst.zdv: Data subscriber with multiple number (first generation), virtual nodes.
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DTE,MSN=$EXTMSNNU$,WABE=$WABEVV$,FIRST=YES,TYPE=$DATA_TYPE$;

@@ MWINUN
ADD-QMWI:STNO=$EXTKRMB1$24,SAKZ=$EXTSAKZMWI$,WABE=$WABEVV$;
/* MWINUN.zdv: Message waiting, virtual nodes (after the member lines).

@@ MWIKZNUN
/* MWIKZNUN.zdv: Message waiting with code, virtual nodes.
ADD-QMWI:STNO=$EXTSAKENNZ$,SAKZ=$EXTSAKZMWI$,WABE=$WABEVV$;

@@ MWIKZNUNWabe
/* MWIKZNUNWabe.zdv: Dial plan of the message waiting, virtual nodes.
ADD-WABE:$WABESAKZMWI$,$WABEVV$,,STN;

@@ MSNLDEENUN
/* MSNLDEENUN.zdv: Deletes a multiple number, virtual nodes.
DEL-QDEE:STNO=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNLDEENUNFIRST
/* MSNLDEENUNFIRST.zdv: Deletes a multiple number (first generation), virtual nodes.
DEL-QDEE:STNO=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNLDEENUNWABE
/* MSNLDEENUNWABE.zdv: Dial plan: remove the multiple number, virtual nodes.
DEL-WABE:CD,$WABEMSNNU$,$WABEVV$,,STN;

@@ MSNDEENUN
/* MSNDEENUN.zdv: Multiple number of a data subscriber, virtual nodes.
ADD-QDEE:STNO=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNDEENUNWabe
/* MSNDEENUNWabe.zdv: Dial plan of the multiple number, virtual nodes.
ADD-WABE:$WABEMSNNU$,$WABEVV$,,STN;

@@ NewBSWabeNUN
/* NewBSWabeNUN.zdv: Dial plan: base-station numbers of the board, virtual nodes.
CHA-WABE:$WABEPREF$00&&$WABEPREF$23,$WABEVV$;

@@ NewBSWabeNUNWabe
/* NewBSWabeNUNWabe.zdv: Dial plan: new entries of the base-station numbers, virtual nodes.
ADD-WABE:$WABEPREF$00&&$WABEPREF$23,$WABEVV$,,STN;
