<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>GameStatus</name>
    <message>
        <source>Some of the game&apos;s files are missing: %1</source>
        <translation>Не хватает части файлов игры: %1</translation>
    </message>
    <message>
        <source>Open the log</source>
        <translation>Открыть журнал</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Скрыть</translation>
    </message>
</context>
<context>
    <name>NotFoundView</name>
    <message>
        <source>No supported game found</source>
        <translation>Поддерживаемая игра не найдена</translation>
    </message>
</context>
<context>
    <name>PlayButton</name>
    <message>
        <source>Play</source>
        <translation>Играть</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>Подготовка…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Запуск…</translation>
    </message>
    <message>
        <source>Game is running</source>
        <translation>Игра запущена</translation>
    </message>
</context>
<context>
    <name>SettingRow</name>
    <message>
        <source>Unavailable</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>Not verified</source>
        <translation>Не проверено</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Изменено</translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation>Не сохранено</translation>
    </message>
    <message>
        <source>In the file: %1 (the default is used)</source>
        <translation>В файле: %1 (используется значение по умолчанию)</translation>
    </message>
</context>
</TS>
