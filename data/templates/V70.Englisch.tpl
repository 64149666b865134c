## Templates of the cordless variant V70, English command syntax.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).

@@ QMXInit
/* QMXInit.zdv: Start of a first generation (card-data format below 3): global data to their initial state.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=02-00;
EXEC-BRQB:CTYPE=GAC,POS=0,LENGTH=2;

@@ QMXInitDBVer3
/* QMXInitDBVer3.zdv: Start of a first generation with card-data format 3: format version in the GAC.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=03-00;
EXEC-BRQB:CTYPE=GAC,POS=0,LENGTH=2;

@@ QMXInitDBVer4
/* QMXInitDBVer4.zdv: Start of a first generation with card-data format 4: format version in the GAC.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=04-00;
EXEC-BRQB:CTYPE=GAC,POS=0,LENGTH=2;

@@ QMXInitDBVer5
/* QMXInitDBVer5.zdv: Start of a first generation with card-data format 5: format version in the GAC.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=0,FORMAT=HEX,CMDARY=05-00;
EXEC-BRQB:CTYPE=GAC,POS=0,LENGTH=2;

@@ GACMain
/* GACMain.zdv: Global container of a first generation: EIC and EMC codes of the node.
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=2,FORMAT=HEX,CMDARY=$DECTID$;
CHA-BRQB:CTYPE=GAC,TYPE=DATA,TRANSFER=NO,POS=12,FORMAT=HEX,CMDARY=$EMC1$-$EMC2$-$EMC3$-$EMC4$-$EMC5$;
EXEC-BRQB:CTYPE=GAC,POS=2,LENGTH=20;

@@ Base
/* Base.zdv: Base data of the board: announcement number, forwarding time and ACL times.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=8,FORMAT=HEX,CMDARY=$EXT1$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=30,FORMAT=HEX,CMDARY=$TIMER1$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=45,FORMAT=HEX,CMDARY=$TIMER2$-$TIMER3$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=8,LENGTH=39;

@@ Krmb
/* Krmb.zdv: Sets up the cordless board: board, board number, node number and clock output.
ADD-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,BRQ=$KRMB1$,STNO=$PREFIX$00,TYPE=$BRQ_VERS$,PORTS=$PortAnz$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,POS=2,FORMAT=HEX,CMDARY=$KRMBNR$-$NODENO$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=69,FORMAT=HEX,CMDARY=$UNITYVER$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=2,LENGTH=6;

@@ KrmbQMXDBV3
/* KrmbQMXDBV3.zdv: Sets up the cordless board (card-data format 3 and later), with the node name in the CDSC.
ADD-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,BRQ=$KRMB1$,STNO=$PREFIX$00,TYPE=$BRQ_VERS$,PORTS=$PortAnz$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,POS=2,FORMAT=HEX,CMDARY=$KRMBNR$-$NODENO$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=69,FORMAT=HEX,CMDARY=$UNITYVER$;
CHA-BRQB:CTYPE=CDSC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,POS=95,FORMAT=HEX,CMDARY=$KN_NAME$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=2,LENGTH=6;

@@ Krmbchange
/* Krmbchange.zdv: Change of the board data.
CHA-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,BRQ=$KRMB1$,STNO=$PREFIX$00,PORTS=$PortAnz$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,POS=2,FORMAT=HEX,CMDARY=$KRMBNR$-$NODENO$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=2,LENGTH=4;

@@ Krmb23Up24
/* Krmb23Up24.zdv: Changes a board of type V2.3 to type V2.4.
CHA-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,TYPE=$BRQ_VERS$;

@@ BRQTypeChan
/* BRQTypeChan.zdv: Changes the part number of the board.
DEACTIVATE-BSSU:OFFTYPE=DI,LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;
CHA-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,TYPE=$BRQ_VERS$;
ACTIVATE-BSSU:ONTYPE=AUL,LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;

@@ KrmbSwitches
/* KrmbSwitches.zdv: Board switches from the node's global settings.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=47,FORMAT=HEX,CMDARY=$MWI_SGL$-$ESC_SGL$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=50,FORMAT=HEX,CMDARY=$SW4$-$QADPCM$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=53,FORMAT=HEX,CMDARY=$SW6$-$SW7$-$SW8$-$SW9$-$IC_DATA_CONN$-$SW10$-$B_KANAL_MNT$-$DPS_DISABLE$-$BSTRACERPORT$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=47,LENGTH=15;

@@ KrmbSwitchesQMXDBV3
/* KrmbSwitchesQMXDBV3.zdv: Board switches (card-data format 3 and later), with eco mode and security.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=47,FORMAT=HEX,CMDARY=$MWI_SGL$-$ESC_SGL$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=50,FORMAT=HEX,CMDARY=$SW4$-$QADPCM$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=53,FORMAT=HEX,CMDARY=$SW6$-$SW7$-$SW8$-$SW9$-$IC_DATA_CONN$-$SW10$-$B_KANAL_MNT$-$DPS_DISABLE$-$BSTRACERPORT$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=959,FORMAT=HEX,CMDARY=$NOINTERHWLWID$-$MIRVANE$;
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=963,FORMAT=HEX,CMDARY=$DEV_CTRL$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=47,LENGTH=15;

@@ TroubleReport
/* TroubleReport.zdv: Output of disconnected calls and base-station overload (CDAC 95 to 100).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=95,FORMAT=HEX,CMDARY=$DisconnCalls_OutputMode$-$DisconnCalls_TimeInterval$-$BS_Overload_OutputMode$-$BS_Overload_Max_Threshold$-$BS_Overload_Min_Threshold$-$BS_Overload_TimeInterval$;

@@ Krmbl
/* Krmbl.zdv: Deletes the cordless board.
DEACTIVATE-BSSU:OFFTYPE=DI,LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;
DEL-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;

@@ KrmblExtend
/* KrmblExtend.zdv: Deletes the number block of ports $PORTVON$ to $PORTBIS$ of the board.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$,STNO=$PREFIX$$PORTVON$&&$PREFIX$$PORTBIS$;

@@ KrmblExtend2
/* KrmblExtend2.zdv: Deletes the number block of ports $PORTVON$ to $PORTBIS$ of the board (second form).
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$,STNO=$PREFIX$$PORTVON$&&$PREFIX$$PORTBIS$;

@@ KrmblExtendNull
/* KrmblExtendNull.zdv: Deletes ports $PORTVON$ to $PORTBIS$ of a board without number block.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ KrmblExtendNull2
/* KrmblExtendNull2.zdv: Deletes ports $PORTVON$ to $PORTBIS$ of a board without number block (second form).
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ KrmbWabe
/* KrmbWabe.zdv: Dial plan: board code.
ADD-WABE:$PREFIX$00,,,STN;

@@ KrmbwabeExtend
/* KrmbwabeExtend.zdv: Dial plan: number block of the board.
ADD-WABE:$PREFIX$00&&$PREFIX$23,,,STN;

@@ Krmblwabe
/* Krmblwabe.zdv: Dial plan: remove the board code.
DEL-WABE:CD,$PREFIX$00,,,STN;

@@ KrmblwabeExtend
/* KrmblwabeExtend.zdv: Dial plan: remove the board's number block.
DEL-WABE:CD,$PREFIX$00&&$PREFIX$23,,,STN;

@@ SETLPORT
/* SETLPORT.zdv: Sets the administration port of the board.
CHA-QBRQ:LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$,APORT=$ADMINPORTS$;

@@ BRQLWChange
/* BRQLWChange.zdv: Loadware change of the cordless boards.
CHANGE-ZAND:TYPE=LOADWARE,LWTYPE="BRQ2",LWVAR=$LWVAR$;

@@ BRQ24LWChange
/* BRQ24LWChange.zdv: Loadware change of the BRQ24 boards.
CHANGE-ZAND:TYPE=LOADWARE,LWTYPE="BRQ24",LWVAR=$LWVAR$;

@@ BRQULWChange
/* BRQULWChange.zdv: Loadware change of the boards with new hardware.
CHANGE-ZAND:TYPE=LOADWARE,LWTYPE="BRQU",LWVAR=$LWVAR$;

@@ UpgrToXv10
/* UpgrToXv10.zdv: Prepares the boards for the new PBX version.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=69,FORMAT=HEX,CMDARY=$UNITYVER$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=69,LENGTH=2;

@@ DSSUAusEin
/* DSSUAusEin.zdv: Switches the board off and on again so that new card data take effect.
DEACTIVATE-BSSU:OFFTYPE=DI,LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;
ACTIVATE-BSSU:ONTYPE=AUL,LTG=$LTG$,LTU=$LTU$,SLOT=$SLOT$;

@@ Stat
/* Stat.zdv: Displays the handover statistics of the board.
DISP-BRQB:CTYPE=CDDC,LTU=$LTU$,SLOT=$SLOT$,POS=67,LENGTH=20;

@@ BaseStat
/* BaseStat.zdv: Displays the statistics of one base station.
DISP-BRQB:CTYPE=BSDC,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=8,LENGTH=18;

@@ Sync
/* Sync.zdv: Starts the synchronisation: destination entry whose answer the run waits for.
ADD-ZIEL:NAME,$PREFIX$00,1,130,AD1,1;

@@ Resetbs
/* Resetbs.zdv: Resets the statistics (base stations).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=0,FORMAT=HEX,CMDARY=00-70;

@@ Resetbrq
/* Resetbrq.zdv: Resets the statistics (board).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=0,FORMAT=HEX,CMDARY=00-71;

@@ Resetcho
/* Resetcho.zdv: Resets the statistics (handover counters).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=0,FORMAT=HEX,CMDARY=00-72;

@@ BS
/* BS.zdv: Sets up the base station on port $BSPORT$: carriers, location, frequency band and transmit power.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,CMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;

@@ BSChange
/* BSChange.zdv: Changes the data of a base station.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,CMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;
EXEC-BRQB:CTYPE=BSAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,LENGTH=15;

@@ BSSLAVE
/* BSSLAVE.zdv: Sets up a slave base station.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSSLAVEPORT$,POS=0,FORMAT=HEX,CMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;

@@ BSUPGR
/* BSUPGR.zdv: Rewrites a base station after a version upgrade.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,CMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;
EXEC-BRQB:CTYPE=BSAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,LENGTH=15;

@@ BSSWDeflt
/* BSSWDeflt.zdv: Resets the software data of the base station.
CHA-BRQB:CTYPE=BSSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=12,FORMAT=HEX,CMDARY=$FBASE$;

@@ BSSC
/* BSSC.zdv: Identification of the base station (BSSC) from the node's statistics.
CHA-BRQB:CTYPE=BSSC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,CMDARY=$FW_VERSION$;
CHA-BRQB:CTYPE=BSSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=12,FORMAT=HEX,CMDARY=$FBASE$;

@@ BSName
/* BSName.zdv: Location name of the base station.
CHA-QBRQ:LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORTLAGE$,NAME="$PNAME$";

@@ BSWABE
/* BSWABE.zdv: Dial plan: number of the base station.
ADD-WABE:$PREFIX$$BSNUM$,,,STN;

@@ LBS
/* LBS.zdv: Removes the base station on port $BSPORT$.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,CMDARY=FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF;

@@ LBSSLAVE
/* LBSSLAVE.zdv: Removes a slave base station.
CHA-BRQB:CTYPE=BSAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$BSSLAVEPORT$,POS=0,FORMAT=HEX,CMDARY=FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF;

@@ NewBSWabe
/* NewBSWabe.zdv: Dial plan: block of the board's base-station numbers.
ADD-WABE:$PREFIX$00&&$PREFIX$23,,,STN;

@@ BSCosChange
/* BSCosChange.zdv: Changes the class of service of the base-station ports.
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$BSPORT$,COS1=$COS1$,COS2=$COS2$;

@@ BSTracerPort
/* BSTracerPort.zdv: Sets the tracer port of the board.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=61,FORMAT=HEX,CMDARY=$BSTRACERPORT$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=61,LENGTH=1;

@@ BRQTracerPort
/* BRQTracerPort.zdv: Tracer port of the board for the line trace.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=59,FORMAT=HEX,CMDARY=$B_KANAL_MNT$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=59,LENGTH=1;

@@ BSTracerData
/* BSTracerData.zdv: Tracer data of a base station.
ADD-QBSTR:LTU=$LTU$,SLOT=$SLOT$,PORT=$TR_BS_PORT$,LENGTH=$TR_BS_LENGTH_RUFNUM$,STNO=$TR_BS_RUFNUM$,DATA=$TR_BS_DATA$;
ADD-QBSTR:LTU=$LTU$,SLOT=$SLOT$,PORT=$TR_BS_PORT$,DATA=$TR_BS_DATA2$;
ADD-QBSTR:LTU=$LTU$,SLOT=$SLOT$,PORT=$TR_BS_PORT$,DATA=$TR_BSDATA01$-$TR_BSDATA02$-$TR_BSDATA03$-$TR_BSDATA04$-$TR_BSDATA05$-$TR_BSDATA06$;
ADD-QBSTR:LTU=$LTU$,SLOT=$SLOT$,PORT=$TR_BS_PORT$,DATA=$TR_BSDATA07$-$TR_BSDATA08$-$TR_BSDATA09$-$TR_BSDATA10$-$TR_BSDATA11$-$TR_BSDATA12$;
ADD-ZIEL:NAME,$PREFIX$07,1,1,AD1,1;
REG-ZIEL:NAME,$PREFIX$,07,0;

@@ BSTracerCheckTRCONTR
/* BSTracerCheckTRCONTR.zdv: Displays the tracer state of the board.
DISP-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=125,LENGTH=1;

@@ TR_GlobalConfig
/* TR_GlobalConfig.zdv: Global trace settings from position $TR_POS$ (not activated).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,CMDARY=$TR_COMMAND$-$TR_DEST_NUMBER$-$TR_LEVEL$-$TR_CRASH_DEST$-$TR_ONLINE_INTERFACE$-$TR_CONTROL$-$TR_FOLLOW_UP_COUNT$;

@@ TR_TraceFilter
/* TR_TraceFilter.zdv: One trace filter from position $TR_POS$ (not activated).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,CMDARY=$TR_TF_FEATURE_ID$-$TR_TF_EVENT$-$TR_TF_DEST_UNIT$-$TR_TF_SRC_UNIT$-$TR_TF_ID_TYPE$-$TR_TF_ID_NUMBER$-$TR_TF_LOCATION$;

@@ TR_StopFilter
/* TR_StopFilter.zdv: One stop filter from position $TR_POS$ (not activated).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,CMDARY=$TR_SF_FEATURE_ID$-$TR_SF_EVENT$-$TR_SF_DEST_UNIT$-$TR_SF_SRC_UNIT$-$TR_SF_ID_TYPE$-$TR_SF_ID_NUMBER$-$TR_SF_LOCATION$-$TR_ARRAY_0_TYPE$-$TR_ARRAY_0_OFFSET$-$TR_ARRAY_0_VALUE$-$TR_ARRAY_1_TYPE$-$TR_ARRAY_1_OFFSET$-$TR_ARRAY_1_VALUE$-$TR_ARRAY_2_TYPE$-$TR_ARRAY_2_OFFSET$-$TR_ARRAY_2_VALUE$-$TR_ARRAY_3_TYPE$-$TR_ARRAY_3_OFFSET$-$TR_ARRAY_3_VALUE$;

@@ TR_StatusRequest
/* TR_StatusRequest.zdv: One status request from position $TR_POS$ (not activated).
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,CMDARY=$TR_PERIOD$-$TR_COMPONENT$-$TR_TYPE$-$TR_ADD_DIGITS$;

@@ Tlnm
/* Tlnm.zdv: Sets up a cordless master subscriber with PIN and handset data.
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;

@@ TlnmQMXDBV3
/* TlnmQMXDBV3.zdv: Sets up a cordless master subscriber (card-data format 3 and later).
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,CMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ tlnmErw
/* tlnmErw.zdv: Sets up a master subscriber on an extended port (152 and above).
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,EXT=YES,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;

@@ tlnmErwQMXDBV3
/* tlnmErwQMXDBV3.zdv: Sets up a master subscriber on an extended port (card-data format 3 and later).
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,EXT=YES,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,CMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ Tlns
/* Tlns.zdv: Sets up a slave subscriber of master $MRUFNU$.
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,MSTNO=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;

@@ TlnsQMXDBV3
/* TlnsQMXDBV3.zdv: Sets up a slave subscriber (card-data format 3 and later).
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,MSTNO=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,CMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ Tlnmempty
/* Tlnmempty.zdv: Master subscriber without handset: only the port is taken.
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$;

@@ Tlnlm
/* Tlnlm.zdv: Deletes a master subscriber.
DEL-QTLN:STNO=$RUFNU$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=FF-FF-FF-FF-FF-FF-FF-FF;

@@ Tlnls
/* Tlnls.zdv: Deletes a slave subscriber of master $MRUFNU$.
DEL-QTLN:STNO=$RUFNU$,MSTNO=$MRUFNU$;

@@ Tlnlreg
/* Tlnlreg.zdv: Deletes the registration subscriber (number without port).
DEL-QTLN:STNO=$RUFNU$,TYPE=REG;

@@ tlnreg
/* tlnreg.zdv: Sets up the registration subscriber (number without port).
ADD-QTLN:STNO=$RUFNU$,TYPE=REG,NAME="REGISTRATION NUMBER";

@@ Tlnregchange
/* Tlnregchange.zdv: Changes the number of the registration subscriber.
CHA-QTLN:STNO=$OLDRUFNU$,NEWSTNO=$RUFNU$,TYPE=REG;

@@ Tlnchange
/* Tlnchange.zdv: Changes name, classes of service, PIN and handset data of a master subscriber.
CHA-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=17;

@@ TlnOPChange
/* TlnOPChange.zdv: Changes PIN and handset data of a master subscriber.
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=17;

@@ TlnOPChangeQMXDBV3
/* TlnOPChangeQMXDBV3.zdv: Changes PIN and handset data (card-data format 3 and later).
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,CMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=17;

@@ TlnchaZiel
/* TlnchaZiel.zdv: Changes the call target of a master subscriber.
CHA-QTLN:STNO=$RUFNU$,TARGET=$EXTRUFNU$;

@@ TLNSCHANGE
/* TLNSCHANGE.zdv: Changes name, classes of service and handset data of a slave subscriber.
CHA-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,MSTNO=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,LENGTH=2;

@@ TLNSOPChange
/* TLNSOPChange.zdv: Changes the handset data of a slave subscriber.
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,CMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=15,LENGTH=2;

@@ TLNSCHAZiel
/* TLNSCHAZiel.zdv: Changes the call target of a slave subscriber.
CHA-QTLN:STNO=$RUFNU$,MSTNO=$MRUFNU$,TARGET=$EXTRUFNU$;

@@ TlnmRufnuChange
/* TlnmRufnuChange.zdv: Changes the number of a master subscriber from $OLDRUFNU$ to $RUFNU$.
CHA-QTLN:STNO=$OLDRUFNU$,NEWSTNO=$RUFNU$;

@@ TlnsRufnuChange
/* TlnsRufnuChange.zdv: Changes the number of a slave subscriber.
CHA-QTLN:STNO=$OLDRUFNU$,NEWSTNO=$RUFNU$,MSTNO=$MRUFNU$;

@@ tlnwabe
/* tlnwabe.zdv: Dial plan: the subscriber's number.
ADD-WABE:$RUFNU$,,,STN,N;

@@ tlnlwabe
/* tlnlwabe.zdv: Dial plan: remove the subscriber's number.
DEL-WABE:CD,$RUFNU$,,,STN;

@@ Tapro
/* Tapro.zdv: Key layout (standard $TAPRO$) of the subscriber.
CHA-TAPRO:STNO=$RUFNU$,STD=$TAPRO$,KEY1=$TASTE1$,KEY2=$TASTE2$,KEY3=$TASTE3$;

@@ setdummy
/* setdummy.zdv: Dummy subscriber on port $PORT$.
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,NAME="DUMMY";

@@ replacedummy
/* replacedummy.zdv: Replaces the dummy subscriber by subscriber $RUFNU$.
DEL-QTLN:STNO=$OLDRUFNU$;
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;

@@ replacedummynoname
/* replacedummynoname.zdv: Replaces the dummy subscriber (without name).
DEL-QTLN:STNO=$OLDRUFNU$;
ADD-QTLN:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$;

@@ Pin
/* Pin.zdv: Writes the subscriber's PIN to its port.
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=NO,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$QMXPIN$;
EXEC-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=8;

@@ ChaDimsu
/* ChaDimsu.zdv: Changes the number of cordless subscribers of the node.
CHA-QBRQ:LTU=$LTU$,SLOT=$SLOT$,MAXCARD=$MAX_CARD$;

@@ RegisterSubscriber
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=$POS$,FORMAT=HEX,CMDARY=$REG_PIN$;
CHA-BRQB:CTYPE=PPAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=18,FORMAT=HEX,CMDARY=$PP_AC_UAK_SELECT$;
CHA-BRQB:CTYPE=PPSC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,CMDARY=$PPCMD$-$PPRESULT$;
/* RegisterSubscriber.zdv: Registration: command, PIN and result for a port.

@@ RegisterSubscriberResult
DISP-BRQB:CTYPE=PPSC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=0,LENGTH=1;
DISP-BRQB:CTYPE=PPAC,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,POS=29,LENGTH=1;
/* RegisterSubscriberResult.zdv: Line 1: state in normal mode, line 2: state in registration mode.

@@ Vv
/* Vv.zdv: Sets up the extension links of the board.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$KRMB1$24,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;

@@ Vv1
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=VVPORT,STNO=$KRMB1$VVPORT,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;
/* Vv1.zdv: One extension link; VVPORT stands for its port.

@@ Vvsa
/* Vvsa.zdv: Extension links with hunt group.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$KRMB1$24,SA=YES;

@@ VvCOS
/* VvCOS.zdv: Class of service of the extension links.
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;

@@ VvCosChange
/* VvCosChange.zdv: Changes the class of service of the extension links.
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$;

@@ VvSakz
/* VvSakz.zdv: Extension links with hunting code $SAKENNZ$.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$KRMB1$24,SAKZ=$SAKENNZ$;

@@ VvSakzsa
/* VvSakzsa.zdv: Extension links with code and hunt group.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$SAKENNZ$,SA=YES;

@@ VvWABE
/* VvWABE.zdv: Dial plan: numbers of the extension links.
ADD-WABE:$KRMB1$$PORTVON$&&$KRMB1$$PORTBIS$,,,STN;

@@ VVSAUPGR
/* VVSAUPGR.zdv: Hunt group of the extension links after a version upgrade.
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,SA=YES;

@@ VVSAKZUPGR
/* VVSAKZUPGR.zdv: Hunting code after a version upgrade.
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$SAKENNZ$;

@@ Vvl
/* Vvl.zdv: Deletes the extension links of the board.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$;

@@ Vvl2
/* Vvl2.zdv: Deletes the extension links (second form).
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,STNO=$KRMB1$24;

@@ VvlExtend
/* VvlExtend.zdv: Deletes the extension links of the extended number block.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ Vvlsa
/* Vvlsa.zdv: Deletes the hunt group of the extension links.
DEL-SA:STN,$KRMB1$24;

@@ Vvlsakz
/* Vvlsakz.zdv: Deletes the hunt group with code.
DEL-SA:STN,$SAKENNZ$;

@@ Vvlsakz2
/* Vvlsakz2.zdv: Deletes the hunt group with code (second form).
DEL-SA:STN,$SAKENNZ$;
DEL-WABE:CD,$SAKENNZ$,,,STN;

@@ Vvlsakzsa
/* Vvlsakzsa.zdv: Deletes code and hunt group.
DEL-SA:STN,$SAKENNZ$;
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,SA=NO;

@@ VvlsakzExtend
/* VvlsakzExtend.zdv: Deletes the hunt group of the extended number block.
DEL-SA:STN,$SAKENNZ$;

@@ Sa1
ADD-SA:STN,$KRMB1$24,,,VCE;
/* Sa1.zdv: Head of the extension links' hunt group (before the member lines).

@@ Sakz1
/* Sakz1.zdv: Hunt group with code $SAKENNZ$.
ADD-SA:STN,$SAKENNZ$,,,VCE;

@@ Sakzldee
/* Sakzldee.zdv: Deletes the data hunt group with code.
DEL-SA:STN,$SAKENNZ$,,,DTE;

@@ SalDee
/* SalDee.zdv: Deletes the data hunt group.
DEL-SA:STN,$KRMB1$24,,,DTE;

@@ MWI
ADD-QMWI:STNO=$KRMB1$24,SAKZ=$SAKZMWI$;
/* MWI.zdv: Message waiting of the hunt group (after the member lines).

@@ MWIKZ
/* MWIKZ.zdv: Message waiting with code.
ADD-QMWI:STNO=$SAKENNZ$,SAKZ=$SAKZMWI$;

@@ TlnDas
/* TlnDas.zdv: Data subscriber (DAS).
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DAS,TYPE=$DATA_TYPE$;

@@ TlnDasMsn
/* TlnDasMsn.zdv: Data subscriber (DAS) with multiple number $MSNNU$.
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DAS,MSN=$MSNNU$,TYPE=$DATA_TYPE$;

@@ TlnDee
/* TlnDee.zdv: Data subscriber (DTE).
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DTE,TYPE=$DATA_TYPE$;

@@ TlnDeeMsn
/* TlnDeeMsn.zdv: Data subscriber (DTE) with multiple number.
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DTE,MSN=$MSNNU$,TYPE=$DATA_TYPE$;

@@ Tln1Dee
/* Tln1Dee.zdv: First data subscriber of a port.
ADD-QDEE:STNO=$RUFNU$,LTU=$LTU$,SLOT=$SLOT$,PORT=$PORT$,SVC=DTE,FIRST=YES,TYPE=$DATA_TYPE$;

@@ TlnlDee
/* TlnlDee.zdv: Deletes a data subscriber.
DEL-QDEE:STNO=$RUFNU$;

@@ VlvDee
/* VlvDee.zdv: Data link $VLVD$.
ADD-QVV:LTU=$LTU$,SLOT=$SLOT$,STNO=$VLVD$,SVC=DTE,COS1=$VLVCOS$;

@@ VlVlDee
/* VlVlDee.zdv: Deletes a data link.
DEL-QVV:LTU=$LTU$,SLOT=$SLOT$,STNO=$VLVD$,SVC=DTE;

@@ VlVlSaDee
/* VlVlSaDee.zdv: Deletes the hunt group of the data links.
DEL-SA:STN,$KRMB1$24,,,DTE;

@@ VLVSADEE
/* VLVSADEE.zdv: Head of the data hunt group.
ADD-SA:STN,$KRMB1$24,,,DTE;

@@ VLVSAKZDEE
/* VLVSAKZDEE.zdv: Head of the data hunt group with code.
ADD-SA:STN,$SAKENNZ$,,,DTE;

@@ VlvDeeCos
/* VlvDeeCos.zdv: Lines 2 and 3: class of service of the data links in service DTE.
CHA-QVV:COS=$VLVCOS$,SVC=DTE;
CHA-QVV:LTU=$LTU$,SLOT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$;

@@ MSNLDEE
/* MSNLDEE.zdv: Deletes a multiple number of a data subscriber.
DEL-QDEE:STNO=$RUFNU$,MSN=$MSNNU$;

@@ MSNDEE
/* MSNDEE.zdv: Multiple number of a data subscriber.
ADD-QDEE:STNO=$RUFNU$,MSN=$MSNNU$;

@@ MDC
/* MDC.zdv: Data subscribers of the board; line 3 switches MDC on per board.
/* MDC switch in the board's CDAC, then execution.
CHA-BRQB:CTYPE=CDAC,TYPE=DATA,TRANSFER=YES,LTU=$LTU$,SLOT=$SLOT$,POS=56,FORMAT=HEX,CMDARY=$SW9$;
EXEC-BRQB:CTYPE=CDAC,LTU=$LTU$,SLOT=$SLOT$,POS=56,LENGTH=1;

@@ LinkoraPrompt
/* LinkoraPrompt.zdv: Head of a batch that runs as a macro of the link server.
