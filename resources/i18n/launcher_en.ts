<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- English needs no translation but for the plural forms of texts with a number: every other
     text shows as its source. -->
<TS version="2.1" language="en">
<context>
    <name>DiagnosticsPage</name>
    <message numerus="yes">
        <source>%1 in %n generation(s)</source>
        <translation>
            <numerusform>%1 in %n generation</numerusform>
            <numerusform>%1 in %n generations</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeDesktop</name>
    <message numerus="yes">
        <source>%n generation(s)</source>
        <translation>
            <numerusform>%n generation</numerusform>
            <numerusform>%n generations</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeNeon</name>
    <message numerus="yes">
        <source>%n generation(s)</source>
        <translation>
            <numerusform>%n generation</numerusform>
            <numerusform>%n generations</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SavesPage</name>
    <message numerus="yes">
        <source>%n copies</source>
        <translation>
            <numerusform>%n copy</numerusform>
            <numerusform>%n copies</numerusform>
        </translation>
    </message>
</context>
</TS>
