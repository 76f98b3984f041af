<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>TCalibrationPointsModel</name>
    <message>
        <source>Kmitočet</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Krok</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Rezonance modelu</source>
        <translation>Model resonance</translation>
    </message>
    <message>
        <source>Odchylka v krocích</source>
        <translation>Residual in steps</translation>
    </message>
    <message>
        <source>bod</source>
        <translation>point</translation>
    </message>
    <message>
        <source>změřeno</source>
        <translation>measured</translation>
    </message>
    <message>
        <source>Druh</source>
        <translation>Kind</translation>
    </message>
</context>
<context>
    <name>TFORM1</name>
    <message>
        <source>ZETL Elektronicky laděná magnetická smyčková anténa</source>
        <translation>ZETL Electronically tuned magnetic loop antenna</translation>
    </message>
    <message>
        <source>Frekvence:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source>GHz</source>
        <translation>GHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>MHz</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Vypočítat kapacitu obvodu</source>
        <translation>Calculate circuit capacitance</translation>
    </message>
    <message>
        <source>Výpočet</source>
        <translation>Calculation</translation>
    </message>
    <message>
        <source>Parametry antény</source>
        <translation>Antenna parameters</translation>
    </message>
    <message>
        <source>Průměr cívky:</source>
        <translation>Loop diameter:</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>dm</source>
        <translation>dm</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Průměr vodiče cívky:</source>
        <translation>Wire diameter:</translation>
    </message>
    <message>
        <source>Základní / parazitní kapacita</source>
        <translation>Base / stray capacitance</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>mF</source>
        <translation>mF</translation>
    </message>
    <message>
        <source>uF</source>
        <translation>uF</translation>
    </message>
    <message>
        <source>nF</source>
        <translation>nF</translation>
    </message>
    <message>
        <source>pF</source>
        <translation>pF</translation>
    </message>
    <message>
        <source>Materiál vodiče cívky:</source>
        <translation>Conductor material:</translation>
    </message>
    <message>
        <source>Měď</source>
        <translation>Copper</translation>
    </message>
    <message>
        <source>Hliník</source>
        <translation>Aluminium</translation>
    </message>
    <message>
        <source>Nastavení portu</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Přenosová rychlost:</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>Bd</source>
        <translation>Bd</translation>
    </message>
    <message>
        <source>Automatické odeslání dat</source>
        <translation>Send automatically</translation>
    </message>
    <message>
        <source>Kapacitní řada</source>
        <translation>Capacitor bank</translation>
    </message>
    <message>
        <source>Nastavit procesor</source>
        <translation>Set processor</translation>
    </message>
    <message>
        <source>Bakalářská práce: </source>
        <translation>Bachelor&apos;s thesis: </translation>
    </message>
    <message>
        <source>Elektronicky laděná magnetická smyčková anténa</source>
        <translation>Electronically tuned magnetic loop antenna</translation>
    </message>
    <message>
        <source>Autor:</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>Vývojáři ZETL pro Linux</source>
        <translation>The ZETL for Linux developers</translation>
    </message>
    <message>
        <source>Ukončit program</source>
        <translation>Exit program</translation>
    </message>
    <message>
        <source>Změnit parametry antény a nastavení portu</source>
        <translation>Apply antenna parameters and port settings</translation>
    </message>
</context>
<context>
    <name>TFollowGroup</name>
    <message>
        <source>příjem</source>
        <translation>receive</translation>
    </message>
    <message>
        <source>vysílání</source>
        <translation>transmit</translation>
    </message>
    <message>
        <source>neznámé</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>transceiver ho nehlásí</source>
        <translation>the transceiver does not report it</translation>
    </message>
    <message>
        <source>Sledování transceiveru</source>
        <translation>Following the transceiver</translation>
    </message>
    <message>
        <source>Sledovat</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>Adresa rigctld:</source>
        <translation>rigctld address:</translation>
    </message>
    <message>
        <source>Adresa není platná: zadejte host:port, např. localhost:4532.</source>
        <translation>The address is not valid: enter host:port, e.g. localhost:4532.</translation>
    </message>
    <message>
        <source>Nastavení sledování nelze uložit do %1: %2.</source>
        <translation>The following settings cannot be saved to %1: %2.</translation>
    </message>
    <message>
        <source>Kmitočet transceiveru: </source>
        <translation>Transceiver frequency: </translation>
    </message>
    <message>
        <source>Pozor: transceiver nehlásí PTT, blokování při vysílání je vypnuto.</source>
        <translation>Caution: the transceiver does not report PTT, the transmit interlock is off.</translation>
    </message>
    <message>
        <source>Vysílá se: přeladění počká na příjem.</source>
        <translation>Transmitting: the retune waits for receive.</translation>
    </message>
    <message>
        <source>Nepřeladěno: </source>
        <translation>Not retuned: </translation>
    </message>
    <message>
        <source>Poslední přeladění: %1, krok %2</source>
        <translation>Last retune: %1, step %2</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Jednotka frekvence</source>
        <translation>Frequency unit</translation>
    </message>
    <message>
        <source>Jednotka průměru cívky</source>
        <translation>Loop diameter unit</translation>
    </message>
    <message>
        <source>Jednotka průměru vodiče cívky</source>
        <translation>Wire diameter unit</translation>
    </message>
    <message>
        <source>Jednotka základní / parazitní kapacity</source>
        <translation>Base / stray capacitance unit</translation>
    </message>
    <message>
        <source>Ladění…</source>
        <translation>Tuning…</translation>
    </message>
    <message>
        <source>Byla zadána špatně hodnota frekvence</source>
        <translation>The frequency was entered wrongly</translation>
    </message>
    <message>
        <source>Chyba zadávání</source>
        <translation>Entry error</translation>
    </message>
    <message>
        <source>Soubor nastavení %1 nebyl načten: %2. Platí výchozí hodnoty.</source>
        <translation>The settings file %1 was not read: %2. The defaults apply.</translation>
    </message>
    <message>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Parametry antény byly špatně zadány.</source>
        <translation>The antenna parameters were entered wrongly.</translation>
    </message>
    <message>
        <source>Chyba zadávání parametrů</source>
        <translation>Parameter entry error</translation>
    </message>
    <message>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TLanguageGroup</name>
    <message>
        <source>Jazyk nelze uložit do %1: %2.</source>
        <translation>The language cannot be saved to %1: %2.</translation>
    </message>
    <message>
        <source>Jazyk=%1 v [Rozhrani] není jazyk (cs nebo en), proto se program bez --lang spouští česky.</source>
        <translation>Jazyk=%1 in [Rozhrani] is no language (cs or en), so without --lang the program starts in Czech.</translation>
    </message>
    <message>
        <source>Od příštího spuštění programu: %1.</source>
        <translation>From the next start of the program: %1.</translation>
    </message>
</context>
<context>
    <name>TMeasureGroup</name>
    <message>
        <source>Měření banky</source>
        <translation>Bank measurement</translation>
    </message>
    <message>
        <source>Změřit banku</source>
        <translation>Measure the bank</translation>
    </message>
    <message>
        <source>Změří rezonance kroků v mezích kmitočtu podle šumu pásma v přijímači a uloží je.</source>
        <translation>Measures the resonances of the steps within the frequency limits from the band noise in the receiver, and stores them.</translation>
    </message>
    <message>
        <source>Zastavit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Měřím banku: %1…</source>
        <translation>Measuring the bank: %1…</translation>
    </message>
    <message>
        <source>Transceiver vysílá: měření skončilo, po přechodu na příjem se vrátí kmitočet a krok.</source>
        <translation>The rig transmits: the measurement has stopped; the frequency and the byte go back once it receives.</translation>
    </message>
    <message>
        <source>změřeno %1, vynecháno %2</source>
        <translation>%1 measured, %2 skipped</translation>
    </message>
    <message>
        <source>Měřím banku…</source>
        <translation>Measuring the bank…</translation>
    </message>
    <message>
        <source>Kalibrace zapnuta.</source>
        <translation>Calibration switched on.</translation>
    </message>
    <message>
        <source>Kalibrace zůstává vypnutá: %1.</source>
        <translation>The calibration stays off: %1.</translation>
    </message>
</context>
<context>
    <name>TRigAction</name>
    <message>
        <source>Čtu kmitočet transceiveru (rigctld %1)…</source>
        <translation>Reading the transceiver&apos;s frequency (rigctld %1)…</translation>
    </message>
    <message>
        <source>Transceiver nelze číst (rigctld %1): %2.</source>
        <translation>The transceiver cannot be read (rigctld %1): %2.</translation>
    </message>
</context>
<context>
    <name>TRigMoveGroup</name>
    <message>
        <source>podle kalibrace</source>
        <translation>from the calibration</translation>
    </message>
    <message>
        <source>podle rezonance nalezené hledáním</source>
        <translation>from the resonance the search found</translation>
    </message>
    <message>
        <source>podle modelu smyčky</source>
        <translation>from the loop&apos;s model</translation>
    </message>
    <message>
        <source>Transceiver</source>
        <translation>Transceiver</translation>
    </message>
    <message>
        <source>Transceiver na rezonanci</source>
        <translation>Rig to resonance</translation>
    </message>
    <message>
        <source>Přeladí transceiver na rezonanci kroku, který je na lince (CW, SSB).</source>
        <translation>Tunes the rig to the resonance of the step on the line (CW, SSB).</translation>
    </message>
    <message>
        <source>Na lince zatím není žádný krok: nejdřív ho pošlete procesoru.</source>
        <translation>No step is on the line yet: send one to the processor first.</translation>
    </message>
    <message>
        <source>Transceiver není připojen.</source>
        <translation>The rig is not linked.</translation>
    </message>
    <message>
        <source>Přelaďuji transceiver na %1…</source>
        <translation>Tuning the rig to %1…</translation>
    </message>
    <message>
        <source>Transceiver přeladěn na %1: rezonance kroku %2 %3.</source>
        <translation>The rig is on %1: the resonance of step %2 %3.</translation>
    </message>
</context>
<context>
    <name>TSearchGroup</name>
    <message>
        <source>Hledání rezonance</source>
        <translation>Resonance search</translation>
    </message>
    <message>
        <source>Najít rezonanci</source>
        <translation>Find resonance</translation>
    </message>
    <message>
        <source>Zastavit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Po přeladění najít rezonanci</source>
        <translation>Find the resonance after a retune</translation>
    </message>
    <message>
        <source>Transceiver vysílá: hledání skončilo, po přechodu na příjem se vrátí předpovězený krok.</source>
        <translation>The transceiver is transmitting: the search has stopped; the predicted step returns once it receives.</translation>
    </message>
    <message>
        <source>Hledám rezonanci na %1 kHz…</source>
        <translation>Searching for the resonance at %1 kHz…</translation>
    </message>
    <message>
        <source>Bod uložen do kalibrace.</source>
        <translation>Point stored in the calibration.</translation>
    </message>
    <message>
        <source>%1=%2 v [Hledani] není celé číslo od %3 do %4, hledání proto použije %5.</source>
        <translation>%1=%2 in [Hledani] is not a whole number from %3 to %4, so the search uses %5.</translation>
    </message>
    <message>
        <source>Transceiver právě používá měření banky nebo přeladění: hledání nezačalo.</source>
        <translation>The transceiver is in use by the bank measurement or a move: no search started.</translation>
    </message>
</context>
<context>
    <name>TSearchPlot</name>
    <message>
        <source>Graf hledání rezonance</source>
        <translation>Resonance search plot</translation>
    </message>
    <message>
        <source>%1 až %2 kHz</source>
        <translation>%1 to %2 kHz</translation>
    </message>
    <message>
        <source>ČSV 1 až %1</source>
        <translation>SWR 1 to %1</translation>
    </message>
    <message>
        <source>dB vůči S9</source>
        <translation>dB relative to S9</translation>
    </message>
</context>
<context>
    <name>TTuningWindow</name>
    <message>
        <source>Soubor nastavení %1 nelze zapsat: %2.</source>
        <translation>The settings file %1 cannot be written: %2.</translation>
    </message>
    <message>
        <source>Ladění</source>
        <translation>Tuning</translation>
    </message>
    <message>
        <source>Naladění</source>
        <translation>Current tuning</translation>
    </message>
    <message>
        <source>Stránky okna Ladění</source>
        <translation>Pages of the Tuning window</translation>
    </message>
    <message>
        <source>Sledování a hledání</source>
        <translation>Following and search</translation>
    </message>
    <message>
        <source>Výkon vysílače:</source>
        <translation>Transmitter power:</translation>
    </message>
    <message>
        <source>−1 krok</source>
        <translation>−1 step</translation>
    </message>
    <message>
        <source>+1 krok</source>
        <translation>+1 step</translation>
    </message>
    <message>
        <source>Nejbližší</source>
        <translation>Nearest</translation>
    </message>
    <message>
        <source>Kalibrace</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Body kalibrace</source>
        <translation>Calibration points</translation>
    </message>
    <message>
        <source>Uložit bod</source>
        <translation>Store point</translation>
    </message>
    <message>
        <source>Odebrat</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Použít kalibraci</source>
        <translation>Use calibration</translation>
    </message>
    <message>
        <source>Odeslán krok %1.</source>
        <translation>Step %1 sent.</translation>
    </message>
    <message>
        <source>Hodnoty nelze spočítat: </source>
        <translation>The figures cannot be computed: </translation>
    </message>
    <message>
        <source>Zatím nebyl vypočítán žádný kmitočet.</source>
        <translation>No frequency has been calculated yet.</translation>
    </message>
    <message>
        <source>Kmitočet: %1
</source>
        <translation>Frequency: %1
</translation>
    </message>
    <message>
        <source>Kalibraci nelze použít: </source>
        <translation>The calibration cannot be used: </translation>
    </message>
    <message>
        <source>Kalibrace je zapnutá, ale nelze ji použít; krok se počítá z modelu.</source>
        <translation>The calibration is switched on but cannot be used; the step comes from the model.</translation>
    </message>
    <message>
        <source>: kalibrovaný krok %1 se liší od kroku modelu %2</source>
        <translation>: the calibrated step %1 differs from the model&apos;s %2</translation>
    </message>
    <message>
        <source>Nečitelné řádky v %1 (ponechány): </source>
        <translation>Unreadable lines in %1 (kept): </translation>
    </message>
</context>
</TS>
