// libFuzzer target: a device list as the BidCoS service may send it, imported into an empty
// project with a small HomeMatic catalogue (the types the import treats specially). The
// import must end, never crash or hang, and leave every channel bound to its object and
// module.

#include "core/files/definition_files.h"
#include "core/hardware/hm_import.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// clang-format off
const char *const kModuleRows[] = {
    R"(// DomoviaNX Studio - Modulkatalog HomeMatic)",
    R"(6000;6001;HM-LC-Sw1-FM;1;Lichtschalter;Funk-Schaltaktor 1-fach Unterputz;Aktoren;6001;MOD_Unterputz;)",
    R"(6000;6002;HM-LC-Sw1-Pl;1;Steckdose;Funk-Schaltaktor 1-fach Zwischenstecker;Aktoren;6001;MOD_Steckdose;)",
    R"(6000;6004;HM-LC-Sw4-DR;4;Schaltaktor;Funk-Schaltaktor 4-fach Hutschiene;Aktoren;6004;MOD_Hutschiene;[4,_K1,_K2,_K3,_K4];)",
    R"(6000;6150;HM-CC-TC;1;Thermostat;Funk-Wandthermostat (Klimaregler);Heizung;6150;MOD_Thermostat;)",
    R"(6000;6701;HM-TC-IT-WM-W-EU;1;Thermostat;Funk-Wandthermostat mit Feuchtesensor;Heizung;6170;MOD_Thermostat;)",
    R"(6000;6801;HMW-IO-4-FM;4;EAModul;RS485 E/A-Modul 4-fach Unterputz;Ein/Ausgabe;6801;MOD_Unterputz;)",
    R"(6000;6065;HMW-IO-12-Sw14-DR;26;MultiIO;RS485 E/A-Modul 12 Eingänge 14 Schaltausgänge Hutschiene;Ein/Ausgabe;6995;MOD_Hutschiene;)",
    R"(6000;6320;HM-OU-LED16;32;LEDAnzeige;Funk-Statusanzeige 16 LEDs;Anzeige;6301;MOD_Anzeige;)",
    R"(6000;6406;HM-RC-4;4;Handsender;Funk-Handsender 4 Tasten;Taster;6401;MOD_Handsender;)",
    R"(6000;6418;HM-RC-19;18;Fernbedienung;Funk-Fernbedienung 19 Tasten mit Display;Taster;6401;MOD_Handsender;)",
    R"(6000;6521;HM-Sec-SD-Team;1;Rauchmelder;Rauchmelder-Gruppe (Team);Sicherheit;6401;MOD_Rauchmelder;)",
    R"(6000;6510;HM-Sec-MDIR;2;Bewegungsmelder;Funk-Bewegungsmelder innen;Sensoren;6510;MOD_Bewegungsmelder;[2,_Bewegung,_Helligkeit];)",
    R"(6000;6595;HM-Sec-SFA-SM;5;Sirene;Funk-Sirenen-/Blitzansteuerung;Sicherheit;6595;MOD_Sirene;[5,_Sirene#1,_Blitz#2,_Sabotage#0,_Netz#0,_Batterie#0];)",
    R"(6000;6660;HM-WDC7000;3;Wetterstation;Funk-Wetterstation WDC 7000;Wetter;6660;MOD_Wetterstation;[3,_Temp,_Feuchte,_Luftdruck];)",
    R"(6000;6651;HM-WDS100-C6-O;8;Wetterstation;Funk-Kombisensor OC3;Wetter;6651;MOD_Wetterstation;[8,_Temp,_Feuchte,_Regenmenge,_Regen,_Wind,_Windrichtung,_Sonne,_Helligkeit];)",
    R"(6000;6651;KS550;8;Wetterstation;Funk-Kombisensor KS 550;Wetter;6651;MOD_Wetterstation;[8,_Temp,_Feuchte,_Regenmenge,_Regen,_Wind,_Windrichtung,_Sonne,_Helligkeit];)",
    R"(6000;6101;HM-LC-Dim1T-FM;1;Dimmer;Funk-Dimmaktor 1-fach Phasenabschnitt Unterputz;Aktoren;6101;MOD_Dimmer;)",
    R"(6000;6405;HM-PB-2-WM55;2;Wandtaster;Funk-Wandtaster 2-fach;Taster;6401;MOD_Wandtaster;[2,_unten,_oben];)",
    R"(6000;6410;HM-Sec-SC;1;Fensterkontakt;Funk-Tür-/Fensterkontakt;Sicherheit;6401;MOD_Fensterkontakt;)",
    R"(6000;6601;HM-WDS10-TH-O;2;Klimasensor;Funk-Temperatur-/Feuchtesensor außen;Wetter;6601;MOD_Temperatursensor;[2,_Temp,_Feuchte];)",
};

// Written unchanged, like kModuleRows, into DEV6000.VLM in the same directory that becomes the
// project's ProgramDir; only the module file is read back here.
const char *const kDeviceRows[] = {
    R"(// DomoviaNX Studio - Gerätedefinitionen HomeMatic)",
    R"(6001;ALL;U;1;0;-;2;0;2;0;LIGHT;STATE;1;2001;Licht~1B:RUP_BulbSa~2B:RUP_BulbSe~OZ:1;0)",
    R"(6002;ALL;U;1;0;-;2;0;2;0;IODEVICE;STATE;1;2001;EAGeraet~1B:RUP_DeviceSa~2B:RUP_DeviceSe~OZ:1;0)",
    R"(6004;ALL;U;1;0;-;2;0;2;0;RELAIS;STATE;1;2001;;0)",
    R"(6150;S;<1>N,1,1,(6/30),10000,10010,10010,2,,SETPOINT,1,2001,Solltemperatur@Raumthermostat,0;<2>N,1,1,(6/30),10000,10010,10010,2,,SETPOINT,1,2001,Solltemperatur@Raumthermostat,0;<3>U,2,0,-,1,0,2,0,DOORWIN,STATE,0,2001,TuerFenster~1B:RUP_WinContacta~2B:RUP_WinContacte~OZ:1,0)",
    R"(6701;ALL;N;1;1;(6/30);10000;10020;10000;2;;SET_TEMPERATURE;1;2001;Solltemperatur@Raumthermostat;0)",
    R"(6801;VO;<I>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<O>U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0)",
    R"(6065;Y;<1>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<2>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<3>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<4>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<5>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<6>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<7>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<8>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<9>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<10>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<11>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<12>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<13>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<14>X{OI}{<O>&U,1,0,-,2,0,2,0,RELAIS,STATE,1,2000,Relais~1B:RUB_Z_LED_1a~2B:RUB_Z_LED_1e~OZ:1,0}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0};<15>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<16>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<17>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<18>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<19>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<20>X{IV}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<V>&N,2,0,(0/1000),100,100,100,1,,VALUE,0,2000,Analogwert,0};<21>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0};<22>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0};<23>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0};<24>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0};<25>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0};<26>X{IF}{<I>&U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2000,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0}{<F>&N,2,0,(0/10000),100,100,100,1,,FREQUENCY,0,2000,Frequenz,0})",
    R"(6320;S;<1>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<2>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<3>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<4>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<5>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<6>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<7>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<8>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<9>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<10>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<11>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<12>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<13>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<14>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<15>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<16>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<17>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<18>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<19>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<20>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<21>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<22>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<23>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<24>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<25>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<26>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<27>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<28>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<29>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<30>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<31>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0;<32>U,1,0,-,20,0,2,0,LEDSTATUS,LED_STATUS,1,2001,LEDAnzeige~1B:RUP_LED1~2B:RUP_LED2~3B:RUP_LED3~4B:RUP_LED4~OZ:20,0)",
    R"(6406;ALL;U;2;0;-;1;0;5;0;BUTTONLONG;PRESS;0;2001;Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1;0)",
    R"(6418;S;<1>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<2>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<3>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<4>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<5>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<6>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<7>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<8>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<9>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<10>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<11>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<12>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<13>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<14>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<15>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<16>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<17>U,2,0,-,1,0,5,0,BUTTONLONG,PRESS,0,2001,Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1,0;<18>S,1,0,-,0,1010,9000,0,,TEXT,0,2001,,0)",
    R"(6521;ALL;U;2;0;-;20;0;30;0;SMOKEDETECT;STATE;0;2001;Rauchmelder~1B:RUP_SmokeDetectorLa~2B:RUP_SmokeDetectorLe~OZ:20;0)",
    R"(6510;2N;<1>U,2,0,-,2,0,2,0,SONOFF,MOTION,0,2001,SSensor~1B:RUP_MotionDetectorSa~2B:RUP_MotionDetectorSe~OZ:4,1;<2>N,2,0,(0/255),61,61,161,1,,BRIGHTNESS,0,2001,Helligkeit,0)",
    R"(6595;3X;<1>U,1,0,-,11,0,11,0,AALARM,STATE,1,2001,ASchalter~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<2>U,1,0,-,11,0,11,0,AALARM,STATE,1,2001,ASchalter~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<3>U,2,0,-,2,0,30,0,SALARM,ERROR_SABOTAGE,0,2001,ASensor~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<4>U,2,0,-,2,0,30,0,SALARM,ERROR_POWER,0,2001,ASensor~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<5>U,2,0,-,2,0,30,0,SALARM,LOWBAT,0,2001,ASensor~1B:RUP_AlarmLa~2B:RUP_AlarmLe~OZ:4,0;<1#1>U,1,0,-,11,0,11,0,AALARM,STATE,1,2001,ASchalter~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<2#1>U,1,0,-,11,0,11,0,AALARM,STATE,1,2001,ASchalter~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<0#1>U,2,0,-,2,0,30,0,SALARM,ERROR_SABOTAGE,0,2001,ASensor~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<0#2>U,2,0,-,2,0,30,0,SALARM,ERROR_POWER,0,2001,ASensor~1B:RUP_AlarmSa~2B:RUP_AlarmSe~OZ:4,0;<0#3>U,2,0,-,2,0,30,0,SALARM,LOWBAT,0,2001,ASensor~1B:RUP_AlarmLa~2B:RUP_AlarmLe~OZ:4,0)",
    R"(6660;3N;<1>N,2,1,(-20/70),51,51,151,2,,TEMPERATURE,0,2001,Temperatur@TempSensor,0;<2>N,2,0,(0/100),53,53,153,1,,HUMIDITY,0,2001,Luftfeuchte@Feuchtesensor,0;<3>N,2,0,(800/1100),59,59,159,1,,AIR_PRESSURE,0,2001,Luftdruck@Luftdruck,0)",
    R"(6651;8N;<1>N,2,1,(-20/70),51,51,151,2,,TEMPERATURE,0,2001,Temperatur@TempSensor,0;<2>N,2,0,(0/100),53,53,153,1,,HUMIDITY,0,2001,Luftfeuchte@Feuchtesensor,0;<3>N,2,1,(0/10),55,55,155,2,,RAIN_COUNTER,0,2001,Regenmenge@Regenmenge,0;<4>U,2,0,-,4,0,2,0,RAINDET,RAINING,0,2001,Regensensor~1B:RUP_RainDetectora~2B:RUP_RainDetectore~OZ:4,0;<5>N,2,1,(0/120),54,54,154,2,,WIND_SPEED,0,2001,Windgeschwindigkeit@Windsensor,0;<6>N,2,0,(0/360),56,56,156,1,,WIND_DIRECTION,0,2001,Windrichtung,0;<7>N,2,0,(0/32767),100,100,100,1,,SUNSHINEDURATION,0,2001,Sonnenscheindauer,0;<8>N,2,0,(0/255),61,61,161,1,,BRIGHTNESS,0,2001,Helligkeit,0)",
    R"(6101;ALL;N;1;0;(0/100);1200;1200;40100;1;;LEVEL;1;2001;Helligkeit@Dimmer;0)",
    R"(6405;ALL;U;2;0;-;1;0;5;0;BUTTONLONG;PRESS;0;2001;Taster2~1B:RUP_ButtonS1~2B:RUP_ButtonS2~3B:RUP_ButtonS3~OZ:1;0)",
    R"(6410;ALL;U;2;0;-;1;0;2;0;DOORWIN;STATE;0;2001;TuerFenster~1B:RUP_DoorContacta~2B:RUP_DoorContacte~OZ:1;1)",
    R"(6601;2N;<1>N,2,1,(-20/70),51,51,151,2,,TEMPERATURE,0,2001,Temperatur@TempSensor,0;<2>N,2,0,(0/100),53,53,153,1,,HUMIDITY,0,2001,Luftfeuchte@Feuchtesensor,0)",
};
// clang-format on

void check(bool ok)
{
    // abort() makes libFuzzer treat a failed check as a crash and keep the input that caused it.
    if (!ok)
        std::abort();
}

// Turns the UTF-8 rows into strings (some hold non-ASCII letters), encodes them with
// EncodeDefinitionFile and writes the result. Returns true only if the file opened and more than
// zero bytes were written.
bool writeCoded(const QString &path, const char *const *rows, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromUtf8(rows[i]);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(EncodeDefinitionFile(list)) > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Qt keeps argc and argv for the lifetime of QCoreApplication, so both are static and argv's
    // text is a writable array.
    static int argc = 1;
    static char name[] = "hm_import_fuzz";
    static char *argv[] = { name, nullptr };
    // Static, so it is constructed on the first input only and lives for the whole fuzzing
    // process.
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    // One prompter for all inputs, built with Prompter::Answer::Yes; it is cleared before each
    // import.
    static ScriptedPrompter prompter(Prompter::Answer::Yes);
    // Initialised once. The && means the device file is not written if writing the module file
    // fails.
    static const bool written = writeCoded(dir.filePath(QStringLiteral("MOD6000.VLM")), kModuleRows,
                                    std::size(kModuleRows))
        && writeCoded(
            dir.filePath(QStringLiteral("DEV6000.VLM")), kDeviceRows, std::size(kDeviceRows));
    static ModuleCatalogue catalogue;
    // The catalogue is read only while it is empty. On the first input, a failed write or an empty
    // catalogue aborts at once rather than fuzzing against an empty catalogue.
    if (catalogue.count() == 0) {
        check(written);
        ReadModuleFile(catalogue, dir.path(), QStringLiteral("MOD6000.VLM"), prompter);
        check(catalogue.count() > 0);
    }

    // A fresh project for each input, so no module, object or device carries over from one input
    // to the next.
    Project project;
    project.setPrompter(&prompter);
    project.EinstData.ProgramDir = dir.path();
    // Kinds are built only for the HM; family, not for the project's configured families.
    project.Kinds.build(QStringLiteral("HM;"), &prompter);
    BuildKindLists(project);
    // Drops messages from setting up the project, so the prompter holds only what the import
    // produces.
    prompter.clear();

    // Any bytes are accepted: invalid UTF-8 becomes replacement characters, so the import sees
    // arbitrary text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    HmImportOptions options;
    // The parity of the input size decides importVirtual, so both settings are covered without
    // using input bytes. A 7-byte input imports with it set; an 8-byte input without.
    options.importVirtual = size % 2 == 1;
    const HmImportResult result
        = ImportDeviceListText(project, catalogue, text, 2001, options, prompter);
    // The target requires every text to count as read; an input for which listRead is false
    // aborts.
    check(result.listRead);
    // For each channel created: its object must point back to exactly this device, and its
    // module's device list must contain it. Either failing aborts with the input kept.
    for (const auto &e : project.DevList) {
        const TDevice *d = e.rec.get();
        check(d->ObjP && d->ObjP->DeviceP == d);
        check(d->ModulP && d->ModulP->DeviceList.contains(d));
    }
    return 0;
}
