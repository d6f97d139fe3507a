/*
 * Built-in text tables kept as raw UTF-16 string literals and handed out by name through
 * kindTableResource. The kind tables hold one record per line, with '|' before the kind name and
 * ';' between the state class and the numbered state entries. The state info tables use seven
 * '|'-separated columns, and the icon list pairs a resource name with a description after ';'.
 * Each raw literal starts and ends with a line break, so a reader that splits on line breaks gets
 * an empty first and last line around the records. The _ADDFHZ and _ADDHM tables have the same
 * layouts as their base tables.
 */
#include "core/model/kind_table_data.h"

namespace {

// TypeCode|kind;state class;1:name>value;...
const char16_t kTypStrRec[] = uR"(
LIGHT|Licht;1;1:aus>B0;2:an>B1
IODEVICE|EAGeraet;1;1:aus>B0;2:an>B1
SHUTTER|Rolllade;20/5;1:oben>B30;2:viertel>B5;3:halb>B10;4:dreiviertel>B15;5:unten>B22
MARQ|Markise;20/3;1:oben>B30;2:halb>B15;3:unten>B30
SWITCH|Schalter;2;1:aus>B0;2:an>B1
BUTTON|Taster;2;1:aus>B0;2:an>B1
BUTTONLONG|Taster2;20/3;1:aus>B0;2:kurz>B1;3:lang>B2
SONOFF|SSensor;2;1:aus>B0;2:an>B1
SALARM|ASensor;2;1:OK>B0;2:Alarm>B1
AALARM|ASchalter;2;1:OK>B0;2:Alarm>B1
DOORWIN|TuerFenster;2;1:geschlossen>B0;2:offen>B1
RAINDET|Regensensor;2;1:Trocken>B0;2:Regnet>B1
SMOKEDETECT|Rauchmelder;2;1:OK>B0;2:Alarm>B1;
RELAIS|Relais;1;1:aus>B0;2:an>B1
SSWITCH|Sensorschalter;2;1:an>B0;2:aus>B1
UPDOWNBT|AufAbTaste;20/6;1:aus>B0;2:an>B1;3:aufStart>B2;4:aufStop>B3;5:abStart>B4;6:abStop>B5
SHUTTER1|Rolllade1;20/3;1:oben>B30;2:halb>B15;3:unten>B30
BRIGHTSTATE|FS20Daemmerung;2;1:aus>B0;2:an>B1
SOFFON|Zustandssensor;2;1:aus>B0;2:an>B1
EYE|Auge;2;1:offen>B0;2:geschlossen>B1
)";

// Same record layout as kTypStrRec. In "2:Alarm>B1" the state number is 2, its name is "Alarm" and
// the text after '>' is "B1".
const char16_t kTypStrRecAddFhz[] = uR"(
WATERSENSOR2|Wassersensor2;20/2;1:OK>B0;2:Alarm>B1
)";

// HomeMatic kinds that the base table has no match for; the state values follow the
// values the devices report (window handle CLOSED/TILTED/OPEN, water detector DRY/WET/WATER,
// LED colours OFF/RED/GREEN/ORANGE).
const char16_t kTypStrRecAddHm[] = uR"(
WINHANDLE|Fenstergriff;20/3;1:geschlossen>B0;2:gekippt>B1;3:offen>B2
DOORLOCK|Tuerschloss;20/3;1:verriegelt>B0;2:entriegelt>B1;3:offen>B2
WATERDETECT|Wassermelder;20/3;1:trocken>B0;2:feucht>B1;3:Wasser>B2
LEDSTATUS|LEDAnzeige;20/4;1:aus>B0;2:rot>B1;3:gruen>B2;4:orange>B3
)";

// Typ|AccessKey|ZArt|TypID|Typmaske|ResName|BMPBez
const char16_t kStateInfoList[] = uR"(
Licht|LAMPSMALL|1|0|1|UP_BulbS#|Lampe klein
Licht|LAMPLARGE|1|0|1|UP_BulbStandL#|Lampe gross stehend
Licht|LAMPLARGEDOWN|1|0|1|UP_BulbL#|Lampe gross hängend
Licht|BULB|1|0|2|UP_BulbStandS#|Glühbirne
Licht|STLAMP|1|0|2|UP_FloorLampS#|Stehlampe klein
Licht|STLAMPLARGE|1|0|2|UP_FloorLampL#|Stehlampe gross
Licht|STLAMPHIGH|1|0|2|UP_FloorLampHL#|Stehlampe hoch
EAGeraet|FAN|1|0|4|UP_VentL#|Ventilator
EAGeraet|IODEVICE|1|0|4|UP_DeviceS#|Gerät
EAGeraet|DEVICELARGE|1|0|4|UP_DeviceL#|Gerät gross
EAGeraet|BELL|1|0|8|UP_BellL#|Klingel
EAGeraet|HEATER|1|0|16|UP_HeaterS#|Heizkörper klein
EAGeraet|HEATERLARGE|1|0|16|UP_HeaterL#|Heizkörper gross
Relais|ONOFFSTATE|1|0|1|UB_Z_LED_1#|Relais
Rolllade|SHUTTER|20|0|32|UP_ShutterS_#5+|Rolllade2 klein
Rolllade|SHUTTERLARGE|20|0|32|UP_ShutterL_#5+|Rolllade2 gross
Rolllade1|SHUTTER1|20|0|32|UP_Shutter1S_#3+|Rolllade klein
Rolllade1|SHUTTER1LARGE|20|0|32|UP_Shutter1L_#3+|Rolllade gross
Markise|MARQ|20|0|32|UP_Marq_#3+|Markise
Rauchmelder|SMOKEDETECT|20|31|0|UP_SmokeDetectorL#|Rauchmelder
Schalter|SWITCHSMALL|1|0|268435457|UP_SwitchS#|Lichtschalter klein
Schalter|SWITCHLARGE|1|0|268435457|UP_SwitchL#|Lichtschalter gross
Schalter|ONOFFSWITCH|1|0|268435457|UB_Z_SchaEA_g#|An/Aus-Schalter
Schalter|SWITCHDEV|1|0|268435457|UB_Z_SchaGe_g#|Geräteschalter
Schalter|SWITCHSPEC|1|0|268435457|UB_Z_KiSch1_g#|Kippschalter
SSensor|MDSMALL|4|0|268435460|UP_MotionDetectorS#|Bewegungsmelder klein
Regensensor|RAINDET|4|0|268435472|UP_RainDetector#|Regensensor
SSensor|MDLARGE|4|0|268435460|UP_MotionDetectorL#|Bewegungsmelder gross
SSensor|BRIGHTDET|4|0|268435464|UB_Z_DaemSen_#|Dämmerungssensor
SSensor|THERMBIN|4|0|268435488|UB_Z_ThermoS_#|Thermosensor
ASensor|CONTACT|4|0|268435520|UB_Z_SKontakt_#|Kontakt
ASensor|ALARMDET1|4|0|268435584|UP_AlarmS#|Alarmsensor1
ASensor|ALARMDET2|4|0|268435584|UP_AlarmL#|Alarmsensor2
ASchalter|ALARMACT|4|0|128|UP_AlarmS#|Alarmaktor
AufAbTaste|UPDOWNBUTTONSET|1|0|0|UB_FBTaste#6+|Auf/Ab-Taste
TuerFenster|DOORWINSEN|1|0|268435712|UP_DoorContact#|Tür/Fenster
EAGeraet|THERMO|4|0|0|UB_Z_ThermoS_#|Thermometer
Auge|EYES|99|11000|285212672|UB_Z_Eye_#2+|Auge
Taster|PUSHBUTTON|1|0|268435457|UP_ButtonS#|Taster
Taster2|PUSHBUTTON2|1|0|268435457|UP_ButtonS#3+|Taster2
TuerFenster|WINOPEN|1|0|1|UP_WinContact#|Tür/Fenster
Sensorschalter|SENSORSWITCH|1|0|268435457|UB_Z_SSwitch_g#|An/Aus-Schalter
LuftSensor|AIRSENSOR|1|0|268435712|UP_X3SENSOR#3+|CO-Sensor
EAGeraet|COFMACH|1|0|4|UB_Z_Kaffma_k#|Kaffeemaschine klein
EAGeraet|COFMACHLARGE|1|0|4|UB_Z_Kaffma_g#|Kaffeemaschine gross
FS20Daemmerung|BINBRIGHT|4|0|268435472|UP_Bright#|FS20-Dämmerungssensor
Zustandssensor|BINSTATE|4|0|268435472|UP_SwitchS#|Zustandssensor
)";

// Same seven columns as kStateInfoList. Its Typ column repeats the kind name "Wassersensor2" from
// the second column of kTypStrRecAddFhz, just as the base list's Typ values repeat kind names such
// as "Licht".
const char16_t kStateInfoListAddFhz[] = uR"(
Wassersensor2|WATERSENSOR2|1|0|268435712|UP_WaterDet#|Wassersensor2
)";

// Same seven columns as kStateInfoList. Two AccessKeys, WINHANDLE and WINHANDLELARGE, share the
// kind Fenstergriff. Each Typ value here is a kind name from kTypStrRecAddHm.
const char16_t kStateInfoListAddHm[] = uR"(
Fenstergriff|WINHANDLE|20|0|268435712|UP_WinHandle#3+|Fenstergriff
Fenstergriff|WINHANDLELARGE|20|0|268435712|UP_WinHandleL#3+|Fenstergriff gross
Tuerschloss|DOORLOCK|20|0|256|UP_Door_#3+|Türschloss
Wassermelder|WATERDETECT|20|0|268435712|UP_WaterDet#3+|Wassermelder
LEDAnzeige|LEDSTATUS|20|0|4|UP_LED#4+|LED-Statusanzeige
)";

// ResName;description
const char16_t kIconsResList[] = uR"(
UP_BulbSa;Licht aus
UP_BulbSe;Licht an
UP_BulbLa;Lampe gross hängend aus
UP_BulbLe;Lampe gross hängend an
UP_BulbStandSa;Glühbirne aus
UP_BulbStandSe;Glühbirne an
UP_BulbStandLa;Lampe gross stehend aus
UP_BulbStandLe;Lampe gross stehend an
UP_FloorLampSa;Stehlampe klein aus
UP_FloorLampSe;Stehlampe klein an
UP_FloorLampLa;Stehlampe gross aus
UP_FloorLampLe;Stehlampe gross an
UP_FloorLampHLa;Stehlampe hoch aus
UP_FloorLampHLe;Stehlampe hoch an
UP_LanternSa;Laterne klein aus
UP_LanternSe;Laterne klein an
UP_LanternLa;Laterne gross aus
UP_LanternLe;Laterne gross an

UP_DeviceSa;Gerät klein aus
UP_DeviceSe;Gerät klein an
UP_DeviceLa;Gerät gross aus
UP_DeviceLe;Gerät gross an
UP_VentSa;Ventilator klein aus
UP_VentSe;Ventilator klein an
UP_VentLa;Ventilator gross aus
UP_VentLe;Ventilator gross an
UP_BellSa;Klingel klein aus
UP_BellSe;Klingel klein an
UP_BellLa;Klingel gross aus
UP_BellLe;Klingel gross an

UP_ShutterS_1;Rolllade offen
UP_ShutterS_2;Rolllade viertel
UP_ShutterS_3;Rolllade halb
UP_ShutterS_4;Rolllade dreiviertel
UP_ShutterS_5;Rolllade geschlossen
UP_ShutterL_1;Rolllade gross offen
UP_ShutterL_2;Rolllade gross viertel
UP_ShutterL_3;Rolllade gross halb
UP_ShutterL_4;Rolllade gross dreiviertel
UP_ShutterL_5;Rolllade gross geschlossen
UP_Shutter1S_1;Rolllade1 offen
UP_Shutter1S_2;Rolllade1 halb
UP_Shutter1S_3;Rolllade1 geschlossen
UP_Shutter1L_1;Rolllade1 gross offen
UP_Shutter1L_2;Rolllade1 gross halb
UP_Shutter1L_3;Rolllade1 gross geschlossen
UP_Marq_1;Markise geschlossen
UP_Marq_2;Markise halb
UP_Marq_3;Markise offen

UP_HeaterSa;Heizkörper klein aus
UP_HeaterSe;Heizkörper klein an
UP_HeaterLa;Heizkörper gross aus
UP_HeaterLe;Heizkörper gross an
UP_WinHandle1;Fenstergriff geschlossen
UP_WinHandle2;Fenstergriff gekippt
UP_WinHandle3;Fenstergriff offen
UP_WinHandleL1;Fenstergriff gross geschlossen
UP_WinHandleL2;Fenstergriff gross gekippt
UP_WinHandleL3;Fenstergriff gross offen
UP_Door_1;Tür verriegelt
UP_Door_2;Tür entriegelt
UP_Door_3;Tür offen

UP_ButtonSa;Taster klein aus
UP_ButtonSe;Taster klein an
UP_ButtonS3;Taster klein lang
UP_ButtonLa;Taster gross aus
UP_ButtonLe;Taster gross an
UP_ButtonL3;Taster gross lang
UP_SwitchSa;Lichtschalter klein aus
UP_SwitchSe;Lichtschalter klein an
UP_SwitchLa;Lichtschalter gross aus
UP_SwitchLe;Lichtschalter gross an

UP_MotionDetectorSa;Bewegungsmelder klein aus
UP_MotionDetectorSe;Bewegungsmelder klein an
UP_MotionDetectorLa;Bewegungsmelder gross aus
UP_MotionDetectorLe;Bewegungsmelder gross an
UP_RainDetectora;Regensensor trocken
UP_RainDetectore;Regensensor Regen
UP_SmokeDetectorLa;Rauchmelder
UP_AlarmSa;Alarm klein aus
UP_AlarmLa;Alarm gross aus
UP_AlarmSe;Alarm klein an
UP_AlarmLe;Alarm gross an
UP_WaterDet1;Wassermelder trocken
UP_WaterDet2;Wassermelder feucht
UP_WaterDet3;Wassermelder Wasser
UP_LED1;LED aus
UP_LED2;LED rot
UP_LED3;LED grün
UP_LED4;LED orange
UP_Brighta;FS20-Dämmerungssensor aus
UP_Brighte;FS20-Dämmerungssensor an

UB_Z_LED_1a;Relais aus
UB_Z_LED_1e;Relais an
UB_Z_Power;Ein/Aus
UB_Z_VolUp;Lauter
UB_Z_VolDown;Leiser
UB_Z_Play;Wiedergabe
UB_Z_Stop;Stopp
UB_Z_Pause;Pause
UB_Z_StartRec;Aufnahme
UB_Z_Forw;Vorwärts
UB_Z_Backw;Rückwärts
UB_Z_Taste0;Taste 0
UB_Z_Taste1;Taste 1
UB_Z_Taste2;Taste 2
UB_Z_Taste3;Taste 3
UB_Z_Taste4;Taste 4
UB_Z_Taste5;Taste 5
UB_Z_Taste6;Taste 6
UB_Z_Taste7;Taste 7
UB_Z_Taste8;Taste 8
UB_Z_Taste9;Taste 9

UB_Z_WSWater1;Wassersensor
UB_Z_X3SENSOR1;CO-Sensor 1
UB_Z_X3SENSOR2;CO-Sensor 2
UB_Z_X3SENSOR3;CO-Sensor 3
UB_Z_SKontakt_a;Kontakt aus
UB_Z_SKontakt_e;Kontakt an
UB_Z_Kaffma_ga;Kaffeemaschine gross aus
UB_Z_Kaffma_ge;Kaffeemaschine gross an
UB_Z_Kaffma_ka;Kaffeemaschine klein aus
UB_Z_Kaffma_ke;Kaffeemaschine klein an
UB_Z_Licht1_ga;Licht 1 gross aus
UB_Z_Licht1_ge;Licht 1 gross an
UB_Z_Licht2_ga;Licht 2 gross aus
UB_Z_Licht2_ge;Licht 2 gross an
UB_Z_GlBirne_1a;Glühbirne 2 aus
UB_Z_GlBirne_1e;Glühbirne 2 an
UB_Z_LichtK_1a;Licht klein aus
UB_Z_LichtK_1e;Licht klein an
UB_Z_Stela1_ga;Stehlampe 2 gross aus
UB_Z_Stela1_ge;Stehlampe 2 gross an
UB_Z_StelaH_ga;Stehlampe 2 hoch aus
UB_Z_StelaH_ge;Stehlampe 2 hoch an
UB_Z_Stela_ka;Stehlampe 2 klein aus
UB_Z_Stela_ke;Stehlampe 2 klein an
UB_Z_Venti_ka;Ventilator 2 klein aus
UB_Z_Venti_ke;Ventilator 2 klein an
UB_Z_Glocke_a;Glocke aus
UB_Z_Glocke_e;Glocke an
UB_Z_Heizk_ka;Heizkörper 2 klein aus
UB_Z_Heizk_ke;Heizkörper 2 klein an

UB_Z_LiSch1_ga;Lichtschalter 2 gross aus
UB_Z_LiSch1_ge;Lichtschalter 2 gross an
UB_Z_LiSch1_ka;Lichtschalter 2 klein aus
UB_Z_LiSch1_ke;Lichtschalter 2 klein an
UB_Z_SchaEA_ga;An/Aus-Schalter aus
UB_Z_SchaEA_ge;An/Aus-Schalter an
UB_Z_SchaGe_ga;Geräteschalter aus
UB_Z_SchaGe_ge;Geräteschalter an
UB_Z_KiSch1_ga;Kippschalter aus
UB_Z_KiSch1_ge;Kippschalter an
UB_Z_Bewm_ka;Bewegungsmelder 2 klein aus
UB_Z_Bewm_ke;Bewegungsmelder 2 klein an
UB_Z_Bewm_ga;Bewegungsmelder 2 gross aus
UB_Z_Bewm_ge;Bewegungsmelder 2 gross an

UB_Z_Window_g1;Fenster gross 1
UB_Z_Window_g2;Fenster gross 2
UB_Z_Window_g3;Fenster gross 3
UB_Z_Window_g4;Fenster gross 4
UB_Z_Window_g5;Fenster gross 5
UB_Z_Window_k1;Fenster klein 1
UB_Z_Window_k2;Fenster klein 2
UB_Z_Window_k3;Fenster klein 3
UB_Z_Window_k4;Fenster klein 4
UB_Z_Window_k5;Fenster klein 5
UB_Z_DAEMSEN_a;Dämmerungssensor aus
UB_Z_DAEMSEN_e;Dämmerungssensor an
UB_Z_Eye_1;Auge offen
UB_Z_Eye_2;Auge geschlossen
)";

// Pairs a look-up name with the text of one table. Both pointers refer to static literals, so
// kResources needs no run-time construction and the pointers stay valid for the whole run.
struct Resource
{
    // Zero-terminated look-up key. Two entries are written in mixed case, which the
    // case-insensitive compare in kindTableResource makes irrelevant.
    const char16_t *name;
    // Zero-terminated table text. kindTableResource passes it to QString::fromUtf16 without a
    // size, so the text is read up to the terminating zero.
    const char16_t *text;
};

// Searched in this order, and the first match wins. No two names are equal when case is ignored,
// so at most one entry can match a given name.
const Resource kResources[] = {
    { u"TYPSTRREC", kTypStrRec },
    { u"TYPSTRREC_ADDFHZ", kTypStrRecAddFhz },
    { u"TypStrRec_ADDHM", kTypStrRecAddHm },
    { u"STATEINFOLIST", kStateInfoList },
    { u"STATEINFOLIST_ADDFHZ", kStateInfoListAddFhz },
    { u"StateInfoList_ADDHM", kStateInfoListAddHm },
    { u"ICONSRESLIST", kIconsResList },
};

} // namespace

// Linear scan over the seven entries, returning a new QString copy of the matching table. For
// example, "stateinfolist_addhm" matches "StateInfoList_ADDHM" and returns kStateInfoListAddHm.
QString kindTableResource(const QString &name)
{
    // QStringView measures r.name up to its terminating zero. Qt::CaseInsensitive makes
    // "TYPSTRREC" and "typstrrec" the same key.
    for (const Resource &r : kResources)
        if (name.compare(QStringView(r.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(r.text);
    // A default QString is null. Every table holds text, so callers can use isNull() to tell an
    // unknown name from a found table.
    return {};
}
