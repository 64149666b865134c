## Templates of the cordless variant V70, German command syntax.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).

@@ QMXInit
/* QMXInit.zdv: Beginn einer Erstgenerierung (Kartendatenformat unter 3): globale Daten auf Grundstellung.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=02-00;
EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=2;

@@ QMXInitDBVer3
/* QMXInitDBVer3.zdv: Beginn einer Erstgenerierung mit Kartendatenformat 3: Formatversion im GAC.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=03-00;
EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=2;

@@ QMXInitDBVer4
/* QMXInitDBVer4.zdv: Beginn einer Erstgenerierung mit Kartendatenformat 4: Formatversion im GAC.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=04-00;
EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=2;

@@ QMXInitDBVer5
/* QMXInitDBVer5.zdv: Beginn einer Erstgenerierung mit Kartendatenformat 5: Formatversion im GAC.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=0,FORMAT=HEX,KMDARY=05-00;
EXEC-BRQB:CTYP=GAC,POS=0,LAENGE=2;

@@ GACMain
/* GACMain.zdv: Globaler Container einer Erstgenerierung: EIC und EMC-Codes der Anlage.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=2,FORMAT=HEX,KMDARY=$DECTID$;
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=12,FORMAT=HEX,KMDARY=$EMC1$-$EMC2$-$EMC3$-$EMC4$-$EMC5$;
EXEC-BRQB:CTYP=GAC,POS=2,LAENGE=20;

@@ Base
/* Base.zdv: Grunddaten der Baugruppe: Ansagenummer, Weiterschaltezeit und ACL-Zeiten.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=8,FORMAT=HEX,KMDARY=$EXT1$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=30,FORMAT=HEX,KMDARY=$TIMER1$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=45,FORMAT=HEX,KMDARY=$TIMER2$-$TIMER3$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=8,LAENGE=39;

@@ Krmb
/* Krmb.zdv: Richtet die Schnurlos-Baugruppe ein: Baugruppe, Baugruppennummer, Knotennummer und Taktausgang.
EINR-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,BRQ=$KRMB1$,RUFNU=$PREFIX$00,TYP=$BRQ_VERS$,PORTS=$PortAnz$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,POS=2,FORMAT=HEX,KMDARY=$KRMBNR$-$NODENO$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=69,FORMAT=HEX,KMDARY=$UNITYVER$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=2,LAENGE=6;

@@ KrmbQMXDBV3
/* KrmbQMXDBV3.zdv: Richtet die Schnurlos-Baugruppe ein (Kartendatenformat 3 und hoeher), mit Anlagenname im CDSC.
EINR-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,BRQ=$KRMB1$,RUFNU=$PREFIX$00,TYP=$BRQ_VERS$,PORTS=$PortAnz$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,POS=2,FORMAT=HEX,KMDARY=$KRMBNR$-$NODENO$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=69,FORMAT=HEX,KMDARY=$UNITYVER$;
AEND-BRQB:CTYP=CDSC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,POS=95,FORMAT=HEX,KMDARY=$KN_NAME$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=2,LAENGE=6;

@@ Krmbchange
/* Krmbchange.zdv: Aenderung der Baugruppendaten.
AEND-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,BRQ=$KRMB1$,RUFNU=$PREFIX$00,PORTS=$PortAnz$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,POS=2,FORMAT=HEX,KMDARY=$KRMBNR$-$NODENO$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=2,LAENGE=4;

@@ Krmb23Up24
/* Krmb23Up24.zdv: Baugruppe vom Typ V2.3 auf den Typ V2.4 umstellen.
AEND-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,TYP=$BRQ_VERS$;

@@ BRQTypeChan
/* BRQTypeChan.zdv: Sachnummer der Baugruppe aendern.
AUSSCHALTEN-BSSU:AUSART=OV,LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;
AEND-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,TYP=$BRQ_VERS$;
EINSCHALTEN-BSSU:EINART=UL,LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;

@@ KrmbSwitches
/* KrmbSwitches.zdv: Schalter der Baugruppe aus den globalen Einstellungen der Anlage.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=47,FORMAT=HEX,KMDARY=$MWI_SGL$-$ESC_SGL$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=50,FORMAT=HEX,KMDARY=$SW4$-$QADPCM$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=53,FORMAT=HEX,KMDARY=$SW6$-$SW7$-$SW8$-$SW9$-$IC_DATA_CONN$-$SW10$-$B_KANAL_MNT$-$DPS_DISABLE$-$BSTRACERPORT$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=47,LAENGE=15;

@@ KrmbSwitchesQMXDBV3
/* KrmbSwitchesQMXDBV3.zdv: Schalter der Baugruppe (Kartendatenformat 3 und hoeher), mit Eco-Betrieb und Sicherheit.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=47,FORMAT=HEX,KMDARY=$MWI_SGL$-$ESC_SGL$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=50,FORMAT=HEX,KMDARY=$SW4$-$QADPCM$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=53,FORMAT=HEX,KMDARY=$SW6$-$SW7$-$SW8$-$SW9$-$IC_DATA_CONN$-$SW10$-$B_KANAL_MNT$-$DPS_DISABLE$-$BSTRACERPORT$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=959,FORMAT=HEX,KMDARY=$NOINTERHWLWID$-$MIRVANE$;
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=963,FORMAT=HEX,KMDARY=$DEV_CTRL$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=47,LAENGE=15;

@@ TroubleReport
/* TroubleReport.zdv: Ausgabe getrennter Gespraeche und Ueberlast der Basisstationen (CDAC 95 bis 100).
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=95,FORMAT=HEX,KMDARY=$DisconnCalls_OutputMode$-$DisconnCalls_TimeInterval$-$BS_Overload_OutputMode$-$BS_Overload_Max_Threshold$-$BS_Overload_Min_Threshold$-$BS_Overload_TimeInterval$;

@@ Krmbl
/* Krmbl.zdv: Loescht die Schnurlos-Baugruppe.
AUSSCHALTEN-BSSU:AUSART=OV,LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;
LOES-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;

@@ KrmblExtend
/* KrmblExtend.zdv: Loescht den Nummernblock der Ports $PORTVON$ bis $PORTBIS$ der Baugruppe.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$,RUFNU=$PREFIX$$PORTVON$&&$PREFIX$$PORTBIS$;

@@ KrmblExtend2
/* KrmblExtend2.zdv: Loescht den Nummernblock der Ports $PORTVON$ bis $PORTBIS$ der Baugruppe (zweite Form).
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$,RUFNU=$PREFIX$$PORTVON$&&$PREFIX$$PORTBIS$;

@@ KrmblExtendNull
/* KrmblExtendNull.zdv: Loescht die Ports $PORTVON$ bis $PORTBIS$ einer Baugruppe ohne Nummernblock.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ KrmblExtendNull2
/* KrmblExtendNull2.zdv: Loescht die Ports $PORTVON$ bis $PORTBIS$ einer Baugruppe ohne Nummernblock (zweite Form).
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ KrmbWabe
/* KrmbWabe.zdv: Waehlplan: Baugruppenkennzahl.
EINR-WABE:$PREFIX$00,,,TLN;

@@ KrmbwabeExtend
/* KrmbwabeExtend.zdv: Waehlplan: Nummernblock der Baugruppe.
EINR-WABE:$PREFIX$00&&$PREFIX$23,,,TLN;

@@ Krmblwabe
/* Krmblwabe.zdv: Waehlplan: Baugruppenkennzahl entfernen.
LOES-WABE:RNR,$PREFIX$00,,,TLN;

@@ KrmblwabeExtend
/* KrmblwabeExtend.zdv: Waehlplan: Nummernblock der Baugruppe entfernen.
LOES-WABE:RNR,$PREFIX$00&&$PREFIX$23,,,TLN;

@@ SETLPORT
/* SETLPORT.zdv: Setzt den Verwaltungsport der Baugruppe.
AEND-QBRQ:LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$,VPORT=$ADMINPORTS$;

@@ BRQLWChange
/* BRQLWChange.zdv: Loadware-Wechsel der Schnurlos-Baugruppen.
AENDERN-ZAND:TYP=LOADWARE,LWTYP="BRQ2",LWVAR=$LWVAR$;

@@ BRQ24LWChange
/* BRQ24LWChange.zdv: Loadware-Wechsel der Baugruppen vom Typ BRQ24.
AENDERN-ZAND:TYP=LOADWARE,LWTYP="BRQ24",LWVAR=$LWVAR$;

@@ BRQULWChange
/* BRQULWChange.zdv: Loadware-Wechsel der Baugruppen mit neuer Hardware.
AENDERN-ZAND:TYP=LOADWARE,LWTYP="BRQU",LWVAR=$LWVAR$;

@@ UpgrToXv10
/* UpgrToXv10.zdv: Baugruppen fuer die neue PBX-Version vorbereiten.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=69,FORMAT=HEX,KMDARY=$UNITYVER$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=69,LAENGE=2;

@@ DSSUAusEin
/* DSSUAusEin.zdv: Baugruppe aus- und wieder einschalten, damit neue Kartendaten wirken.
AUSSCHALTEN-BSSU:AUSART=OV,LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;
EINSCHALTEN-BSSU:EINART=UL,LTG=$LTG$,LTU=$LTU$,EBT=$SLOT$;

@@ Stat
/* Stat.zdv: Fragt die Handover-Statistik der Baugruppe ab.
AB-BRQB:CTYP=CDDC,LTU=$LTU$,EBT=$SLOT$,POS=67,LAENGE=20;

@@ BaseStat
/* BaseStat.zdv: Fragt die Statistik einer Basisstation ab.
AB-BRQB:CTYP=BSDC,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=8,LAENGE=18;

@@ Sync
/* Sync.zdv: Startet die Synchronisation: Zieleintrag, dessen Antwort der Lauf abwartet.
EINR-ZIEL:NA,$PREFIX$00,1,130,BG1,1;

@@ Resetbs
/* Resetbs.zdv: Setzt die Statistik (Basisstationen) zurueck.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=0,FORMAT=HEX,KMDARY=00-70;

@@ Resetbrq
/* Resetbrq.zdv: Setzt die Statistik (Baugruppe) zurueck.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=0,FORMAT=HEX,KMDARY=00-71;

@@ Resetcho
/* Resetcho.zdv: Setzt die Statistik (Handover-Zaehler) zurueck.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=0,FORMAT=HEX,KMDARY=00-72;

@@ BS
/* BS.zdv: Richtet die Basisstation am Port $BSPORT$ ein: Traeger, Lage, Frequenzband und Sendeleistung.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,KMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;

@@ BSChange
/* BSChange.zdv: Aendert die Daten einer Basisstation.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,KMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;
EXEC-BRQB:CTYP=BSAC,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,LAENGE=15;

@@ BSSLAVE
/* BSSLAVE.zdv: Richtet eine Zweit-Basisstation ein.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSSLAVEPORT$,POS=0,FORMAT=HEX,KMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;

@@ BSUPGR
/* BSUPGR.zdv: Basisstation nach einem Versionswechsel neu schreiben.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,KMDARY=$FREQ$-$PROP$-FF-$FREQBAND$-$TRANSPOW$;
EXEC-BRQB:CTYP=BSAC,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,LAENGE=15;

@@ BSSWDeflt
/* BSSWDeflt.zdv: Setzt die Software-Daten der Basisstation auf Grundstellung.
AEND-BRQB:CTYP=BSSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=12,FORMAT=HEX,KMDARY=$FBASE$;

@@ BSSC
/* BSSC.zdv: Kennung der Basisstation (BSSC) aus der Statistik der Anlage.
AEND-BRQB:CTYP=BSSC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,KMDARY=$FW_VERSION$;
AEND-BRQB:CTYP=BSSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=12,FORMAT=HEX,KMDARY=$FBASE$;

@@ BSName
/* BSName.zdv: Standortname der Basisstation.
AEND-QBRQ:LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORTLAGE$,NAME="$PNAME$";

@@ BSWABE
/* BSWABE.zdv: Waehlplan: Nummer der Basisstation.
EINR-WABE:$PREFIX$$BSNUM$,,,TLN;

@@ LBS
/* LBS.zdv: Entfernt die Basisstation am Port $BSPORT$.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,POS=0,FORMAT=HEX,KMDARY=FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF;

@@ LBSSLAVE
/* LBSSLAVE.zdv: Entfernt eine Zweit-Basisstation.
AEND-BRQB:CTYP=BSAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$BSSLAVEPORT$,POS=0,FORMAT=HEX,KMDARY=FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF;

@@ NewBSWabe
/* NewBSWabe.zdv: Waehlplan: Block der Basisstationsnummern der Baugruppe.
EINR-WABE:$PREFIX$00&&$PREFIX$23,,,TLN;

@@ BSCosChange
/* BSCosChange.zdv: Berechtigung der Basisstationsports aendern.
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$BSPORT$,COS1=$COS1$,COS2=$COS2$;

@@ BSTracerPort
/* BSTracerPort.zdv: Tracer-Port der Baugruppe setzen.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=61,FORMAT=HEX,KMDARY=$BSTRACERPORT$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=61,LAENGE=1;

@@ BRQTracerPort
/* BRQTracerPort.zdv: Tracer-Port der Baugruppe fuer den Leitungstrace.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=59,FORMAT=HEX,KMDARY=$B_KANAL_MNT$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=59,LAENGE=1;

@@ BSTracerData
/* BSTracerData.zdv: Tracer-Daten einer Basisstation.
EINR-QBSTR:LTU=$LTU$,EBT=$SLOT$,PORT=$TR_BS_PORT$,LAENGE=$TR_BS_LENGTH_RUFNUM$,RUFNU=$TR_BS_RUFNUM$,DATEN=$TR_BS_DATA$;
EINR-QBSTR:LTU=$LTU$,EBT=$SLOT$,PORT=$TR_BS_PORT$,DATEN=$TR_BS_DATA2$;
EINR-QBSTR:LTU=$LTU$,EBT=$SLOT$,PORT=$TR_BS_PORT$,DATEN=$TR_BSDATA01$-$TR_BSDATA02$-$TR_BSDATA03$-$TR_BSDATA04$-$TR_BSDATA05$-$TR_BSDATA06$;
EINR-QBSTR:LTU=$LTU$,EBT=$SLOT$,PORT=$TR_BS_PORT$,DATEN=$TR_BSDATA07$-$TR_BSDATA08$-$TR_BSDATA09$-$TR_BSDATA10$-$TR_BSDATA11$-$TR_BSDATA12$;
EINR-ZIEL:NA,$PREFIX$07,1,1,BG1,1;
REG-ZIEL:NA,$PREFIX$,07,0;

@@ BSTracerCheckTRCONTR
/* BSTracerCheckTRCONTR.zdv: Fragt den Tracer-Zustand der Baugruppe ab.
AB-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=125,LAENGE=1;

@@ TR_GlobalConfig
/* TR_GlobalConfig.zdv: Globale Trace-Einstellungen ab Position $TR_POS$ (ohne Aktivierung).
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,KMDARY=$TR_COMMAND$-$TR_DEST_NUMBER$-$TR_LEVEL$-$TR_CRASH_DEST$-$TR_ONLINE_INTERFACE$-$TR_CONTROL$-$TR_FOLLOW_UP_COUNT$;

@@ TR_TraceFilter
/* TR_TraceFilter.zdv: Ein Trace-Filter ab Position $TR_POS$ (ohne Aktivierung).
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,KMDARY=$TR_TF_FEATURE_ID$-$TR_TF_EVENT$-$TR_TF_DEST_UNIT$-$TR_TF_SRC_UNIT$-$TR_TF_ID_TYPE$-$TR_TF_ID_NUMBER$-$TR_TF_LOCATION$;

@@ TR_StopFilter
/* TR_StopFilter.zdv: Ein Stopp-Filter ab Position $TR_POS$ (ohne Aktivierung).
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,KMDARY=$TR_SF_FEATURE_ID$-$TR_SF_EVENT$-$TR_SF_DEST_UNIT$-$TR_SF_SRC_UNIT$-$TR_SF_ID_TYPE$-$TR_SF_ID_NUMBER$-$TR_SF_LOCATION$-$TR_ARRAY_0_TYPE$-$TR_ARRAY_0_OFFSET$-$TR_ARRAY_0_VALUE$-$TR_ARRAY_1_TYPE$-$TR_ARRAY_1_OFFSET$-$TR_ARRAY_1_VALUE$-$TR_ARRAY_2_TYPE$-$TR_ARRAY_2_OFFSET$-$TR_ARRAY_2_VALUE$-$TR_ARRAY_3_TYPE$-$TR_ARRAY_3_OFFSET$-$TR_ARRAY_3_VALUE$;

@@ TR_StatusRequest
/* TR_StatusRequest.zdv: Eine Statusabfrage ab Position $TR_POS$ (ohne Aktivierung).
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=$TR_POS$,FORMAT=HEX,KMDARY=$TR_PERIOD$-$TR_COMPONENT$-$TR_TYPE$-$TR_ADD_DIGITS$;

@@ Tlnm
/* Tlnm.zdv: Richtet einen schnurlosen Hauptteilnehmer mit PIN und Endgeraetedaten ein.
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;

@@ TlnmQMXDBV3
/* TlnmQMXDBV3.zdv: Richtet einen schnurlosen Hauptteilnehmer ein (Kartendatenformat 3 und hoeher).
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,KMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ tlnmErw
/* tlnmErw.zdv: Richtet einen Hauptteilnehmer auf einem erweiterten Port (ab 152) ein.
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,ERW=JA,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;

@@ tlnmErwQMXDBV3
/* tlnmErwQMXDBV3.zdv: Richtet einen Hauptteilnehmer auf einem erweiterten Port ein (Kartendatenformat 3 und hoeher).
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,ERW=JA,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,KMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ Tlns
/* Tlns.zdv: Richtet einen Zweitteilnehmer zum Hauptteilnehmer $MRUFNU$ ein.
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,MRUFNU=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;

@@ TlnsQMXDBV3
/* TlnsQMXDBV3.zdv: Richtet einen Zweitteilnehmer ein (Kartendatenformat 3 und hoeher).
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,MRUFNU=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,KMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;

@@ Tlnmempty
/* Tlnmempty.zdv: Hauptteilnehmer ohne Endgeraet: nur der Port wird belegt.
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$;

@@ Tlnlm
/* Tlnlm.zdv: Loescht einen Hauptteilnehmer.
LOES-QTLN:RUFNU=$RUFNU$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=FF-FF-FF-FF-FF-FF-FF-FF;

@@ Tlnls
/* Tlnls.zdv: Loescht einen Zweitteilnehmer des Hauptteilnehmers $MRUFNU$.
LOES-QTLN:RUFNU=$RUFNU$,MRUFNU=$MRUFNU$;

@@ Tlnlreg
/* Tlnlreg.zdv: Loescht den Registrierteilnehmer (Rufnummer ohne Port).
LOES-QTLN:RUFNU=$RUFNU$,TYP=REG;

@@ tlnreg
/* tlnreg.zdv: Richtet den Registrierteilnehmer ein (Rufnummer ohne Port).
EINR-QTLN:RUFNU=$RUFNU$,TYP=REG,NAME="REGISTRIERTEILNEHMER";

@@ Tlnregchange
/* Tlnregchange.zdv: Aendert die Rufnummer des Registrierteilnehmers.
AEND-QTLN:RUFNU=$OLDRUFNU$,NEURUFNU=$RUFNU$,TYP=REG;

@@ Tlnchange
/* Tlnchange.zdv: Aendert Name, Berechtigungen, PIN und Endgeraetedaten eines Hauptteilnehmers.
AEND-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=17;

@@ TlnOPChange
/* TlnOPChange.zdv: Aendert PIN und Endgeraetedaten eines Hauptteilnehmers.
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=17;

@@ TlnOPChangeQMXDBV3
/* TlnOPChangeQMXDBV3.zdv: Aendert PIN und Endgeraetedaten (Kartendatenformat 3 und hoeher).
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=1,FORMAT=HEX,KMDARY=$REG_CNT$-$DEREG_FLAG$-$IPUI_N$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=17;

@@ TlnchaZiel
/* TlnchaZiel.zdv: Aendert das Rufziel eines Hauptteilnehmers.
AEND-QTLN:RUFNU=$RUFNU$,ZIEL=$EXTRUFNU$;

@@ TLNSCHANGE
/* TLNSCHANGE.zdv: Aendert Name, Berechtigungen und Endgeraetedaten eines Zweitteilnehmers.
AEND-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,MRUFNU=$MRUFNU$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,LAENGE=2;

@@ TLNSOPChange
/* TLNSOPChange.zdv: Aendert die Endgeraetedaten eines Zweitteilnehmers.
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,FORMAT=HEX,KMDARY=$MCL_DTB$-$DATA_TYPE$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=15,LAENGE=2;

@@ TLNSCHAZiel
/* TLNSCHAZiel.zdv: Aendert das Rufziel eines Zweitteilnehmers.
AEND-QTLN:RUFNU=$RUFNU$,MRUFNU=$MRUFNU$,ZIEL=$EXTRUFNU$;

@@ TlnmRufnuChange
/* TlnmRufnuChange.zdv: Aendert die Rufnummer eines Hauptteilnehmers von $OLDRUFNU$ auf $RUFNU$.
AEND-QTLN:RUFNU=$OLDRUFNU$,NEURUFNU=$RUFNU$;

@@ TlnsRufnuChange
/* TlnsRufnuChange.zdv: Aendert die Rufnummer eines Zweitteilnehmers.
AEND-QTLN:RUFNU=$OLDRUFNU$,NEURUFNU=$RUFNU$,MRUFNU=$MRUFNU$;

@@ tlnwabe
/* tlnwabe.zdv: Waehlplan: Rufnummer des Teilnehmers.
EINR-WABE:$RUFNU$,,,TLN,NEIN;

@@ tlnlwabe
/* tlnlwabe.zdv: Waehlplan: Rufnummer des Teilnehmers entfernen.
LOES-WABE:RNR,$RUFNU$,,,TLN;

@@ Tapro
/* Tapro.zdv: Tastenbelegung (Standard $TAPRO$) des Teilnehmers.
AEND-TAPRO:RUFNU=$RUFNU$,STD=$TAPRO$,TASTE1=$TASTE1$,TASTE2=$TASTE2$,TASTE3=$TASTE3$;

@@ setdummy
/* setdummy.zdv: Platzhalter-Teilnehmer auf dem Port $PORT$.
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,NAME="DUMMY";

@@ replacedummy
/* replacedummy.zdv: Ersetzt den Platzhalter-Teilnehmer durch den Teilnehmer $RUFNU$.
LOES-QTLN:RUFNU=$OLDRUFNU$;
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,NAME="$NAME$",COS1=$COS1$,COS2=$COS2$,LCOSS1=$LCOSS1$,LCOSS2=$LCOSS2$,LCOSD1=$LCOSD1$,LCOSD2=$LCOSD2$,TAPRO=$TAPRO$,DIGODIS=$DIGODIS$,GETLNNU=$GETLNNU$,RNGI=$RNGI$;

@@ replacedummynoname
/* replacedummynoname.zdv: Ersetzt den Platzhalter-Teilnehmer (ohne Namen).
LOES-QTLN:RUFNU=$OLDRUFNU$;
EINR-QTLN:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$;

@@ Pin
/* Pin.zdv: Schreibt die PIN des Teilnehmers auf seinen Port.
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=NEIN,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$QMXPIN$;
EXEC-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=8;

@@ ChaDimsu
/* ChaDimsu.zdv: Aendert die Zahl der Schnurlos-Teilnehmer der Anlage.
AEND-QBRQ:LTU=$LTU$,EBT=$SLOT$,MAXKARTE=$MAX_CARD$;

@@ RegisterSubscriber
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=$POS$,FORMAT=HEX,KMDARY=$REG_PIN$;
AEND-BRQB:CTYP=PPAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=18,FORMAT=HEX,KMDARY=$PP_AC_UAK_SELECT$;
AEND-BRQB:CTYP=PPSC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,FORMAT=HEX,KMDARY=$PPCMD$-$PPRESULT$;
/* RegisterSubscriber.zdv: Registrierung: Befehl, PIN und Ergebnis fuer einen Port.

@@ RegisterSubscriberResult
AB-BRQB:CTYP=PPSC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=0,LAENGE=1;
AB-BRQB:CTYP=PPAC,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,POS=29,LAENGE=1;
/* RegisterSubscriberResult.zdv: Zeile 1: Status im Normalbetrieb, Zeile 2: Status im Registrierbetrieb.

@@ Vv
/* Vv.zdv: Richtet die Verbindungsleitungen der Baugruppe ein.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$KRMB1$24,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;

@@ Vv1
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=VVPORT,RUFNU=$KRMB1$VVPORT,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;
/* Vv1.zdv: Eine Verbindungsleitung; VVPORT steht fuer ihren Port.

@@ Vvsa
/* Vvsa.zdv: Verbindungsleitungen mit Sammelanschluss.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$KRMB1$24,SA=JA;

@@ VvCOS
/* VvCOS.zdv: Berechtigung der Verbindungsleitungen.
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$,LCOSS1=$LCOSS1$;

@@ VvCosChange
/* VvCosChange.zdv: Aendert die Berechtigung der Verbindungsleitungen.
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$;

@@ VvSakz
/* VvSakz.zdv: Verbindungsleitungen mit Sammelanschluss-Kennzahl $SAKENNZ$.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$KRMB1$24,SAKZ=$SAKENNZ$;

@@ VvSakzsa
/* VvSakzsa.zdv: Verbindungsleitungen mit Kennzahl und Sammelanschluss.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$SAKENNZ$,SA=JA;

@@ VvWABE
/* VvWABE.zdv: Waehlplan: Nummern der Verbindungsleitungen.
EINR-WABE:$KRMB1$$PORTVON$&&$KRMB1$$PORTBIS$,,,TLN;

@@ VVSAUPGR
/* VVSAUPGR.zdv: Sammelanschluss der Verbindungsleitungen nach einem Versionswechsel.
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,SA=JA;

@@ VVSAKZUPGR
/* VVSAKZUPGR.zdv: Sammelanschluss-Kennzahl nach einem Versionswechsel.
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$SAKENNZ$;

@@ Vvl
/* Vvl.zdv: Loescht die Verbindungsleitungen der Baugruppe.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$;

@@ Vvl2
/* Vvl2.zdv: Loescht die Verbindungsleitungen (zweite Form).
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$KRMB1$24;

@@ VvlExtend
/* VvlExtend.zdv: Loescht die Verbindungsleitungen des erweiterten Nummernblocks.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=$PORTVON$&&$PORTBIS$;

@@ Vvlsa
/* Vvlsa.zdv: Loescht den Sammelanschluss der Verbindungsleitungen.
LOES-SA:TLN,$KRMB1$24;

@@ Vvlsakz
/* Vvlsakz.zdv: Loescht den Sammelanschluss mit Kennzahl.
LOES-SA:TLN,$SAKENNZ$;

@@ Vvlsakz2
/* Vvlsakz2.zdv: Loescht den Sammelanschluss mit Kennzahl (zweite Form).
LOES-SA:TLN,$SAKENNZ$;
LOES-WABE:RNR,$SAKENNZ$,,,TLN;

@@ Vvlsakzsa
/* Vvlsakzsa.zdv: Loescht Kennzahl und Sammelanschluss.
LOES-SA:TLN,$SAKENNZ$;
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,SA=NEIN;

@@ VvlsakzExtend
/* VvlsakzExtend.zdv: Loescht den Sammelanschluss des erweiterten Nummernblocks.
LOES-SA:TLN,$SAKENNZ$;

@@ Sa1
EINR-SA:TLN,$KRMB1$24,,,SPR;
/* Sa1.zdv: Kopf des Sammelanschlusses der Verbindungsleitungen (vor den Mitgliederzeilen).

@@ Sakz1
/* Sakz1.zdv: Sammelanschluss mit Kennzahl $SAKENNZ$.
EINR-SA:TLN,$SAKENNZ$,,,SPR;

@@ Sakzldee
/* Sakzldee.zdv: Loescht den Daten-Sammelanschluss mit Kennzahl.
LOES-SA:TLN,$SAKENNZ$,,,DEE;

@@ SalDee
/* SalDee.zdv: Loescht den Daten-Sammelanschluss.
LOES-SA:TLN,$KRMB1$24,,,DEE;

@@ MWI
EINR-QMWI:RUFNU=$KRMB1$24,SAKZ=$SAKZMWI$;
/* MWI.zdv: Nachrichtenanzeige des Sammelanschlusses (nach den Mitgliederzeilen).

@@ MWIKZ
/* MWIKZ.zdv: Nachrichtenanzeige mit Kennzahl.
EINR-QMWI:RUFNU=$SAKENNZ$,SAKZ=$SAKZMWI$;

@@ TlnDas
/* TlnDas.zdv: Datenteilnehmer (DAS).
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DAS,TYP=$DATA_TYPE$;

@@ TlnDasMsn
/* TlnDasMsn.zdv: Datenteilnehmer (DAS) mit Mehrfachrufnummer $MSNNU$.
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DAS,MSN=$MSNNU$,TYP=$DATA_TYPE$;

@@ TlnDee
/* TlnDee.zdv: Datenteilnehmer (DEE).
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DEE,TYP=$DATA_TYPE$;

@@ TlnDeeMsn
/* TlnDeeMsn.zdv: Datenteilnehmer (DEE) mit Mehrfachrufnummer.
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DEE,MSN=$MSNNU$,TYP=$DATA_TYPE$;

@@ Tln1Dee
/* Tln1Dee.zdv: Erster Datenteilnehmer eines Ports.
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DEE,ERSTER=JA,TYP=$DATA_TYPE$;

@@ TlnlDee
/* TlnlDee.zdv: Loescht einen Datenteilnehmer.
LOES-QDEE:RUFNU=$RUFNU$;

@@ VlvDee
/* VlvDee.zdv: Datenverbindungsleitung $VLVD$.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,RUFNU=$VLVD$,DIENST=DEE,COS1=$VLVCOS$;

@@ VlVlDee
/* VlVlDee.zdv: Loescht eine Datenverbindungsleitung.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,RUFNU=$VLVD$,DIENST=DEE;

@@ VlVlSaDee
/* VlVlSaDee.zdv: Loescht den Sammelanschluss der Datenverbindungsleitungen.
LOES-SA:TLN,$KRMB1$24,,,DEE;

@@ VLVSADEE
/* VLVSADEE.zdv: Kopf des Daten-Sammelanschlusses.
EINR-SA:TLN,$KRMB1$24,,,DEE;

@@ VLVSAKZDEE
/* VLVSAKZDEE.zdv: Kopf des Daten-Sammelanschlusses mit Kennzahl.
EINR-SA:TLN,$SAKENNZ$,,,DEE;

@@ VlvDeeCos
/* VlvDeeCos.zdv: Zeilen 2 und 3: Berechtigung der Datenverbindungsleitungen im Dienst DEE.
AEND-QVV:COS=$VLVCOS$,DIENST=DEE;
AEND-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,COS1=$VLVCOS$;

@@ MSNLDEE
/* MSNLDEE.zdv: Loescht eine Mehrfachrufnummer eines Datenteilnehmers.
LOES-QDEE:RUFNU=$RUFNU$,MSN=$MSNNU$;

@@ MSNDEE
/* MSNDEE.zdv: Mehrfachrufnummer eines Datenteilnehmers.
EINR-QDEE:RUFNU=$RUFNU$,MSN=$MSNNU$;

@@ MDC
/* MDC.zdv: Datenteilnehmer der Baugruppe; Zeile 3 schaltet MDC je Baugruppe ein.
/* Schalter MDC im CDAC der Baugruppe, dann Ausfuehrung.
AEND-BRQB:CTYP=CDAC,TYP=DATEN,TRANSFER=JA,LTU=$LTU$,EBT=$SLOT$,POS=56,FORMAT=HEX,KMDARY=$SW9$;
EXEC-BRQB:CTYP=CDAC,LTU=$LTU$,EBT=$SLOT$,POS=56,LAENGE=1;

@@ LinkoraPrompt
/* LinkoraPrompt.zdv: Kopf eines Stapels, der als Makro des Verbindungsservers laeuft.
