## Templates of V70_NUN (overlapping numbering plan), German command syntax; the rest come from V70.
## Source of the shipped templates; laid out under STAPEL/ by the build (see data/CMakeLists.txt).

@inherit V70

@@ Sa1NUN
EINR-SA:TLN,$EXTKRMB1$24,$WABEVV$,,SPR;
/* Sa1NUN.zdv: Kopf des Sammelanschlusses mit Virtuellen Knoten (vor den Mitgliederzeilen).

@@ Sakz1NUN
/* Sakz1NUN.zdv: Sammelanschluss mit Kennzahl, Virtuelle Knoten.
EINR-SA:TLN,$EXTSAKENNZ$,$WABEVV$,,SPR;

@@ Sakz1NUNWabe
/* Sakz1NUNWabe.zdv: Waehlplan: Kennzahl des Sammelanschlusses, Virtuelle Knoten.
EINR-WABE:$WABESAKENNZ$,$WABEVV$,,TLN;

@@ KrmblwabeExtendNUN
/* KrmblwabeExtendNUN.zdv: Waehlplan: Nummernblock der Baugruppe entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABEPREF$00&&$WABEPREF$23,$WABEVV$,,TLN;

@@ TlnlregNUN
/* TlnlregNUN.zdv: Loescht den Registrierteilnehmer, Virtuelle Knoten.
LOES-QTLN:RUFNU=$EXTRUFNU$,TYP=REG;

@@ TlnlregNUNWabe
/* TlnlregNUNWabe.zdv: Waehlplan: Registrierteilnehmer entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABERUFNU$,$WABEVV$,,TLN;

@@ TlnmRuChaNUN
/* TlnmRuChaNUN.zdv: Rufnummernaenderung eines Hauptteilnehmers, Virtuelle Knoten.
AEND-QTLN:RUFNU=$EXTOLDRUFNU$,NEURUFNU=$EXTRUFNU$;

@@ TlnmRuChaNUNAddWabe
/* TlnmRuChaNUNAddWabe.zdv: Waehlplan: neue Rufnummer des Hauptteilnehmers, Virtuelle Knoten.
EINR-WABE:$WABERUFNU$,$WABEVV$,,TLN;

@@ TlnmRuChaNUNDelWabe
/* TlnmRuChaNUNDelWabe.zdv: Waehlplan: alte Rufnummer des Hauptteilnehmers entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABEOLDRUFNU$,$WABEVV$,,TLN;

@@ TlnsRuChaNUN
/* TlnsRuChaNUN.zdv: Rufnummernaenderung eines Zweitteilnehmers, Virtuelle Knoten.
AEND-QTLN:RUFNU=$EXTOLDRUFNU$,NEURUFNU=$EXTRUFNU$,MRUFNU=$MRUFNU$;

@@ TlnsRuChaNUNAddWabe
/* TlnsRuChaNUNAddWabe.zdv: Waehlplan: neue Rufnummer des Zweitteilnehmers, Virtuelle Knoten.
EINR-WABE:$WABERUFNU$,$WABEVV$,,TLN;

@@ TlnsRuChaNUNDelWabe
/* TlnsRuChaNUNDelWabe.zdv: Waehlplan: alte Rufnummer des Zweitteilnehmers entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABEOLDRUFNU$,$WABEVV$,,TLN;

@@ tlnwabeNUN
/* tlnwabeNUN.zdv: Waehlplan: Rufnummer des Teilnehmers, Virtuelle Knoten.
AE-WABE:$WABERUFNU$,$WABEVV$;

@@ tlnwabeNUNWabe
/* tlnwabeNUNWabe.zdv: Waehlplan: neuer Eintrag der Rufnummer, Virtuelle Knoten.
EINR-WABE:$WABERUFNU$,$WABEVV$,,TLN;

@@ tlnlwabeNUN
/* tlnlwabeNUN.zdv: Waehlplan: Rufnummer entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABERUFNU$,$WABEVV$,,TLN;

@@ tlnregNUN
/* tlnregNUN.zdv: Richtet den Registrierteilnehmer ein, Virtuelle Knoten.
EINR-QTLN:RUFNU=$EXTRUFNU$,TYP=REG,WABE=$WABEVV$,NAME="REGISTRIERTEILNEHMER";

@@ tlnregNUNWabe
/* tlnregNUNWabe.zdv: Waehlplan: Registrierteilnehmer, Virtuelle Knoten.
EINR-WABE:$WABERUFNU$,$WABEVV$,,TLN;

@@ VvNUN
/* VvNUN.zdv: Verbindungsleitungen, Virtuelle Knoten.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$EXTKRMB1$24,WABE=$WABEVV$,COS1=$VLVCOS$;

@@ VvNUNWabe
/* VvNUNWabe.zdv: Waehlplan der Verbindungsleitungen, Virtuelle Knoten.
EINR-WABE:$EXTKRMB1$24&&$EXTKRMB1$$VV_END$,$WABEVV$,,TLN;

@@ VvlsaNUN
/* VvlsaNUN.zdv: Loescht den Sammelanschluss, Virtuelle Knoten.
LOES-SA:TLN,$EXTKRMB1$24,$WABEVV$;

@@ VvlNUNFirst
/* VvlNUNFirst.zdv: Loescht die Verbindungsleitungen (Erstgenerierung), Virtuelle Knoten.
LOES-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$;

@@ VvlNUNFirstPilot
/* VvlNUNFirstPilot.zdv: Loescht die Pilotnummer der Verbindungsleitungen, Virtuelle Knoten.
LOES-QVV:RUFNU=$EXTKRMB1$24;

@@ VvlNUNWabe
/* VvlNUNWabe.zdv: Waehlplan der Verbindungsleitungen entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$EXTKRMB1$24&&$EXTKRMB1$$VV_END$,$WABEVV$,,TLN;

@@ VvlNUNGac
/* VvlNUNGac.zdv: Loescht die Baugruppe aus der Knotentabelle des GAC, Virtuelle Knoten.
AEND-BRQB:CTYP=GAC,TYP=DATEN,TRANSFER=NEIN,POS=22,FORMAT=HEX,KMDARY=$MAX_CARD$;

@@ VvlsakzNUNFirst
/* VvlsakzNUNFirst.zdv: Loescht den Sammelanschluss mit Kennzahl (Erstgenerierung), Virtuelle Knoten.
LOES-SA:TLN,$EXTSAKENNZ$,$WABEVV$;

@@ VvlsakzsaNUN
/* VvlsakzsaNUN.zdv: Loescht Kennzahl und Sammelanschluss, Virtuelle Knoten.
LOES-SA:TLN,$EXTSAKENNZ$,$WABEVV$;

@@ VvlsakzsaNUNWabe
/* VvlsakzsaNUNWabe.zdv: Waehlplan der Kennzahl entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABESAKENNZ$,$WABEVV$,,TLN;

@@ VvlsakzNUNMWI
/* VvlsakzNUNMWI.zdv: Loescht die Nachrichtenanzeige der Kennzahl, Virtuelle Knoten.
LOES-QMWI:RUFNU=$EXTSAKZMWI$;

@@ VvSakzNUN
/* VvSakzNUN.zdv: Verbindungsleitungen mit Kennzahl, Virtuelle Knoten.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,RUFNU=$EXTKRMB1$24,SAKZ=$EXTSAKENNZ$,WABE=$WABEVV$;

@@ VvSakzNUNWabe
/* VvSakzNUNWabe.zdv: Waehlplan der Kennzahl, Virtuelle Knoten.
EINR-WABE:$WABESAKENNZ$,$WABEVV$,,TLN;

@@ VvSakzNUNSA
/* VvSakzNUNSA.zdv: Verbindungsleitungen mit Kennzahl und Sammelanschluss, Virtuelle Knoten.
EINR-QVV:LTU=$LTU$,EBT=$SLOT$,PORT=24&&$VV_END$,SAKZ=$EXTSAKENNZ$,SA=JA,WABE=$WABEVV$;

@@ VvSakzNUNSAWabe
/* VvSakzNUNSAWabe.zdv: Waehlplan von Kennzahl und Sammelanschluss, Virtuelle Knoten.
EINR-WABE:$WABESAKENNZ$,$WABEVV$,,TLN;

@@ VvWABENUN
/* VvWABENUN.zdv: Waehlplan der Verbindungsleitungen, Virtuelle Knoten.
AE-WABE:$EXTKRMB1$$PORTVON$&&$EXTKRMB1$$PORTBIS$,$WABEVV$;

@@ VvWABENUNWabe
/* VvWABENUNWabe.zdv: Waehlplan: neue Eintraege der Verbindungsleitungen, Virtuelle Knoten.
EINR-WABE:$EXTKRMB1$$PORTVON$&&$EXTKRMB1$$PORTBIS$,$WABEVV$,,TLN;

@@ SakzldeeNUN
/* SakzldeeNUN.zdv: Loescht den Daten-Sammelanschluss mit Kennzahl, Virtuelle Knoten.
LOES-SA:TLN,$EXTSAKENNZ$,$WABEVV$,,DEE;

@@ SakzldeeNUNWabe
/* SakzldeeNUNWabe.zdv: Waehlplan der Daten-Kennzahl entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABESAKENNZ$,$WABEVV$,,TLN;

@@ SalDeeNUN
/* SalDeeNUN.zdv: Loescht den Daten-Sammelanschluss, Virtuelle Knoten.
LOES-SA:TLN,$EXTKRMB1$24,$WABEVV$,,DEE;

@@ TlnDeeMsnNUN
/* TlnDeeMsnNUN.zdv: Datenteilnehmer mit Mehrfachrufnummer, Virtuelle Knoten.
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DEE,MSN=$EXTMSNNU$,WABE=$WABEVV$,TYP=$DATA_TYPE$;

@@ TlnDeeMsnNUNFirst
/* TlnDeeMsnNUNFirst.zdv: Datenteilnehmer mit Mehrfachrufnummer (Erstgenerierung), Virtuelle Knoten.
EINR-QDEE:RUFNU=$RUFNU$,LTU=$LTU$,EBT=$SLOT$,PORT=$PORT$,DIENST=DEE,MSN=$EXTMSNNU$,WABE=$WABEVV$,ERSTER=JA,TYP=$DATA_TYPE$;

@@ MWINUN
EINR-QMWI:RUFNU=$EXTKRMB1$24,SAKZ=$EXTSAKZMWI$,WABE=$WABEVV$;
/* MWINUN.zdv: Nachrichtenanzeige, Virtuelle Knoten (nach den Mitgliederzeilen).

@@ MWIKZNUN
/* MWIKZNUN.zdv: Nachrichtenanzeige mit Kennzahl, Virtuelle Knoten.
EINR-QMWI:RUFNU=$EXTSAKENNZ$,SAKZ=$EXTSAKZMWI$,WABE=$WABEVV$;

@@ MWIKZNUNWabe
/* MWIKZNUNWabe.zdv: Waehlplan der Nachrichtenanzeige, Virtuelle Knoten.
EINR-WABE:$WABESAKZMWI$,$WABEVV$,,TLN;

@@ MSNLDEENUN
/* MSNLDEENUN.zdv: Loescht eine Mehrfachrufnummer, Virtuelle Knoten.
LOES-QDEE:RUFNU=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNLDEENUNFIRST
/* MSNLDEENUNFIRST.zdv: Loescht eine Mehrfachrufnummer (Erstgenerierung), Virtuelle Knoten.
LOES-QDEE:RUFNU=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNLDEENUNWABE
/* MSNLDEENUNWABE.zdv: Waehlplan der Mehrfachrufnummer entfernen, Virtuelle Knoten.
LOES-WABE:RNR,$WABEMSNNU$,$WABEVV$,,TLN;

@@ MSNDEENUN
/* MSNDEENUN.zdv: Mehrfachrufnummer eines Datenteilnehmers, Virtuelle Knoten.
EINR-QDEE:RUFNU=$EXTRUFNU$,MSN=$EXTMSNNU$;

@@ MSNDEENUNWabe
/* MSNDEENUNWabe.zdv: Waehlplan der Mehrfachrufnummer, Virtuelle Knoten.
EINR-WABE:$WABEMSNNU$,$WABEVV$,,TLN;

@@ NewBSWabeNUN
/* NewBSWabeNUN.zdv: Waehlplan: Basisstationsnummern der Baugruppe, Virtuelle Knoten.
AE-WABE:$WABEPREF$00&&$WABEPREF$23,$WABEVV$;

@@ NewBSWabeNUNWabe
/* NewBSWabeNUNWabe.zdv: Waehlplan: neue Eintraege der Basisstationsnummern, Virtuelle Knoten.
EINR-WABE:$WABEPREF$00&&$WABEPREF$23,$WABEVV$,,TLN;
