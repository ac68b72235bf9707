<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AmbiguityView</name>
    <message>
        <source>Which game is this?</source>
        <translation>Какая это игра?</translation>
    </message>
    <message>
        <source>The folder %1 has signs of more than one supported game, or signs that contradict each other. Choose the game to use; nothing is changed in the folder.</source>
        <translation>В папке %1 есть признаки нескольких поддерживаемых игр или признаки, противоречащие друг другу. Выберите игру; в папке ничего не меняется.</translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation>Выбрать %1</translation>
    </message>
</context>
<context>
    <name>BackupRow</name>
    <message>
        <source>%1 · saves: %2 · %3</source>
        <translation>%1 · сохранений: %2 · %3</translation>
    </message>
    <message>
        <source>%1 · no saves of this game</source>
        <translation>%1 · сохранений этой игры нет</translation>
    </message>
    <message>
        <source>%1 · looking for this game's saves…</source>
        <translation>%1 · ищем сохранения этой игры…</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
</context>
<context>
    <name>CinematicShell</name>
    <message>
        <source>Home</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Saves</source>
        <translation>Сохранения</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
</context>
<context>
    <name>CloseWithEditsDialog</name>
    <message>
        <source>Save the changes before closing?</source>
        <translation>Сохранить изменения перед закрытием?</translation>
    </message>
    <message>
        <source>Unsaved changes: %1. Closing without saving discards them.</source>
        <translation>Несохранённых изменений: %1. Если закрыть без сохранения, они будут потеряны.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>Не сохранять</translation>
    </message>
</context>
<context>
    <name>DesktopShell</name>
    <message>
        <source>Home</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Saves</source>
        <translation>Сохранения</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
    <message>
        <source>Launcher %1 · %2</source>
        <translation>Лаунчер %1 · %2</translation>
    </message>
</context>
<context>
    <name>DiagnosticsPage</name>
    <message>
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
    <message>
        <source>Only what the launcher could establish; everything else is shown as unknown.</source>
        <translation>Только то, что лаунчер смог установить; остальное показано как «Не определено».</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Copy report</source>
        <translation>Копировать отчёт</translation>
    </message>
    <message>
        <source>The report is in the clipboard.</source>
        <translation>Отчёт скопирован в буфер обмена.</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Show the game log</source>
        <translation>Показать журнал игры</translation>
    </message>
    <message>
        <source>Open the logs folder</source>
        <translation>Открыть папку журналов</translation>
    </message>
    <message>
        <source>Launcher log</source>
        <translation>Журнал лаунчера</translation>
    </message>
    <message>
        <source>Game folder</source>
        <translation>Папка игры</translation>
    </message>
    <message>
        <source>Settings folder</source>
        <translation>Папка настроек</translation>
    </message>
    <message>
        <source>Check the game files</source>
        <translation>Проверить файлы игры</translation>
    </message>
    <message>
        <source>Game files</source>
        <translation>Файлы игры</translation>
    </message>
    <message>
        <source>Check the configuration</source>
        <translation>Проверить конфигурацию</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>Shader cache</source>
        <translation>Кэш шейдеров</translation>
    </message>
    <message numerus="yes">
        <source>%1 in %n generation(s)</source>
        <translation>
            <numerusform>%1 в поколениях: %n</numerusform>
            <numerusform>%1 в поколениях: %n</numerusform>
            <numerusform>%1 в поколениях: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Подсчёт…</translation>
    </message>
    <message>
        <source>Open the cache folder</source>
        <translation>Открыть папку кэша</translation>
    </message>
    <message>
        <source>Clear the shader cache</source>
        <translation>Очистить кэш шейдеров</translation>
    </message>
    <message>
        <source>Clear the shader cache?</source>
        <translation>Очистить кэш шейдеров?</translation>
    </message>
    <message>
        <source>Only the cache's own generation folders in %1 are removed (%2). The next start prepares the shaders again, which takes a few minutes. While the game runs, the cache is cleared at its next start instead.</source>
        <translation>Удаляются только папки поколений самого кэша в %1 (%2). При следующем запуске шейдеры будут подготовлены заново — это займёт несколько минут. Если игра запущена, кэш очистится при её следующем запуске.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>GameRunningStrip</name>
    <message>
        <source>The game is running: saves can be viewed and backed up, not restored.</source>
        <translation>Игра запущена: сохранения можно смотреть и копировать, но не восстанавливать.</translation>
    </message>
</context>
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
    <name>HomeCinematic</name>
    <message>
        <source>Version %1 · %2</source>
        <translation>Версия %1 · %2</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Last launch</source>
        <translation>Последний запуск</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Experimental</source>
        <translation>Экспериментальный</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <source>Shader cache</source>
        <translation>Кэш шейдеров</translation>
    </message>
    <message>
        <source>counting…</source>
        <translation>подсчёт…</translation>
    </message>
</context>
<context>
    <name>HomeDesktop</name>
    <message>
        <source>PC Edition · version %1 · %2</source>
        <translation>PC Edition · версия %1 · %2</translation>
    </message>
    <message>
        <source>Last launch</source>
        <translation>Последний запуск</translation>
    </message>
    <message>
        <source>Launch profile</source>
        <translation>Профиль запуска</translation>
    </message>
    <message>
        <source>Experimental</source>
        <translation>Экспериментальный</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <source>Change in Settings → Experimental</source>
        <translation>Меняется в Настройки → Экспериментальные</translation>
    </message>
    <message>
        <source>Shader cache</source>
        <translation>Кэш шейдеров</translation>
    </message>
    <message numerus="yes">
        <source>%n generation(s)</source>
        <translation>
            <numerusform>%n поколение</numerusform>
            <numerusform>%n поколения</numerusform>
            <numerusform>%n поколений</numerusform>
        </translation>
    </message>
    <message>
        <source>counting…</source>
        <translation>подсчёт…</translation>
    </message>
    <message>
        <source>Quick actions</source>
        <translation>Быстрые действия</translation>
    </message>
    <message>
        <source>Saves</source>
        <translation>Сохранения</translation>
    </message>
    <message>
        <source>Game log</source>
        <translation>Журнал игры</translation>
    </message>
    <message>
        <source>Game folder</source>
        <translation>Папка игры</translation>
    </message>
</context>
<context>
    <name>HomeNeon</name>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>Last launch</source>
        <translation>Последний запуск</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Experimental</source>
        <translation>Экспериментальный</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <source>as play.cmd</source>
        <translation>как play.cmd</translation>
    </message>
    <message>
        <source>Shader cache</source>
        <translation>Кэш шейдеров</translation>
    </message>
    <message numerus="yes">
        <source>%n generation(s)</source>
        <translation>
            <numerusform>%n поколение</numerusform>
            <numerusform>%n поколения</numerusform>
            <numerusform>%n поколений</numerusform>
        </translation>
    </message>
    <message>
        <source>counting…</source>
        <translation>подсчёт…</translation>
    </message>
</context>
<context>
    <name>LauncherPrefs</name>
    <message>
        <source>Interface</source>
        <translation>Интерфейс</translation>
    </message>
    <message>
        <source>Launcher language</source>
        <translation>Язык лаунчера</translation>
    </message>
    <message>
        <source>Switches at once. The game&apos;s own language is in Settings → Game.</source>
        <translation>Переключается сразу. Язык самой игры — в Настройки → Игра.</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>Оформление</translation>
    </message>
    <message>
        <source>Three layouts of the same launcher: Cinematic (the art in full), Neon Control (a side rail and tiles), Modern Desktop (a sidebar and cards).</source>
        <translation>Три раскладки одного лаунчера: Cinematic (арт на весь экран), Neon Control (боковая панель и плитки), Modern Desktop (сайдбар и карточки).</translation>
    </message>
    <message>
        <source>Cinematic</source>
        <translation>Cinematic</translation>
    </message>
    <message>
        <source>Neon Control</source>
        <translation>Neon Control</translation>
    </message>
    <message>
        <source>Modern Desktop</source>
        <translation>Modern Desktop</translation>
    </message>
    <message>
        <source>Reduce visual effects</source>
        <translation>Уменьшить визуальные эффекты</translation>
    </message>
    <message>
        <source>No smoke, particles, glow or glass; transitions without animation. Less work for the GPU.</source>
        <translation>Без дыма, частиц, свечения и стекла; переходы без анимации. Меньше нагрузки на видеокарту.</translation>
    </message>
    <message>
        <source>While the game runs</source>
        <translation>Пока игра запущена</translation>
    </message>
    <message>
        <source>Minimize the launcher</source>
        <translation>Сворачивать лаунчер</translation>
    </message>
    <message>
        <source>The launcher stops its animations and stays out of the way; closing it never closes the game.</source>
        <translation>Лаунчер останавливает анимации и не мешает; закрытие лаунчера никогда не закрывает игру.</translation>
    </message>
    <message>
        <source>No effect on this system: under Wayland a program cannot bring its own minimized window back, so the launcher stays open while the game runs.</source>
        <translation>На этой системе не действует: под Wayland программа не может сама вернуть своё свёрнутое окно, поэтому лаунчер остаётся открытым, пока идёт игра.</translation>
    </message>
    <message>
        <source>Bring the launcher back after the game</source>
        <translation>Возвращать лаунчер после игры</translation>
    </message>
    <message>
        <source>When the game ends, the launcher&apos;s window returns (always after a failed start).</source>
        <translation>Когда игра закрывается, окно лаунчера возвращается (после неудачного запуска — всегда).</translation>
    </message>
</context>
<context>
    <name>LogViewDialog</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Copied.</source>
        <translation>Скопировано.</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Открыть папку</translation>
    </message>
</context>
<context>
    <name>ModalDialog</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>NeonShell</name>
    <message>
        <source>Home</source>
        <translation>Главная</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Saves</source>
        <translation>Сохранения</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
</context>
<context>
    <name>NotFoundView</name>
    <message>
        <source>No supported game found</source>
        <translation>Поддерживаемая игра не найдена</translation>
    </message>
    <message>
        <source>Could not find the files of a supported game. Put the launcher in the Cindral PC Edition or Nocturn PC Edition folder.</source>
        <translation>Не удалось обнаружить файлы поддерживаемой игры. Поместите лаунчер в папку Cindral PC Edition или Nocturn PC Edition</translation>
    </message>
    <message>
        <source>Searched from: %1</source>
        <translation>Поиск от папки: %1</translation>
    </message>
    <message>
        <source>Neither CindralPC.toml / CindralPC.exe nor NocturnPC.toml / NocturnPC.exe, nor a game&apos;s sce_sys/param.sfo, is in this folder or the two above it.</source>
        <translation>Ни CindralPC.toml / CindralPC.exe, ни NocturnPC.toml / NocturnPC.exe, ни sce_sys/param.sfo игры нет ни в этой папке, ни в двух папках выше.</translation>
    </message>
    <message>
        <source>Search again</source>
        <translation>Искать снова</translation>
    </message>
    <message>
        <source>Copy the details</source>
        <translation>Скопировать подробности</translation>
    </message>
    <message>
        <source>Copied.</source>
        <translation>Скопировано.</translation>
    </message>
</context>
<context>
    <name>OpenFailedDialog</name>
    <message>
        <source>It could not be opened</source>
        <translation>Открыть не удалось</translation>
    </message>
    <message>
        <source>No application on this computer opened it. Copy the path to open it another way, or read the log here.</source>
        <translation>Ни одно приложение на этом компьютере его не открыло. Скопируйте путь, чтобы открыть его иначе, или прочитайте журнал здесь.</translation>
    </message>
    <message>
        <source>No application on this computer opened it. Copy the path to open it another way.</source>
        <translation>Ни одно приложение на этом компьютере его не открыло. Скопируйте путь, чтобы открыть его иначе.</translation>
    </message>
    <message>
        <source>Nothing is at this path yet, so there is nothing to open.</source>
        <translation>По этому пути пока ничего нет — открывать нечего.</translation>
    </message>
    <message>
        <source>Show the log here</source>
        <translation>Показать журнал здесь</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Copy the path</source>
        <translation>Скопировать путь</translation>
    </message>
    <message>
        <source>The path is in the clipboard.</source>
        <translation>Путь скопирован в буфер обмена.</translation>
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
    <name>RepairNoticeStrip</name>
    <message>
        <source>Dismiss</source>
        <translation>Скрыть</translation>
    </message>
</context>
<context>
    <name>ResultDialog</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>SavesPage</name>
    <message>
        <source>Saves</source>
        <translation>Сохранения</translation>
    </message>
    <message>
        <source>%1 · Title ID %2 · %3</source>
        <translation>%1 · Title ID %2 · %3</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Saves folder</source>
        <translation>Папка сохранений</translation>
    </message>
    <message>
        <source>Back up now</source>
        <translation>Создать копию</translation>
    </message>
    <message>
        <source>Game saves</source>
        <translation>Сохранения игры</translation>
    </message>
    <message>
        <source>No saves yet. They appear here after the game saves for the first time.</source>
        <translation>Сохранений пока нет. Они появятся здесь после первого сохранения в игре.</translation>
    </message>
    <message>
        <source>The line under a save's name is the game's own description of it.</source>
        <translation>Строка под названием сохранения — описание из самой игры.</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Резервные копии</translation>
    </message>
    <message numerus="yes">
        <source>%n copies</source>
        <translation>
            <numerusform>%n копия</numerusform>
            <numerusform>%n копии</numerusform>
            <numerusform>%n копий</numerusform>
        </translation>
    </message>
    <message>
        <source>measured %1 of %2</source>
        <translation>измерено %1 из %2</translation>
    </message>
    <message>
        <source>A copy is made before every start (as the game's own launcher does) and before every restore. Old copies are never deleted automatically.</source>
        <translation>Копия делается перед каждым запуском (как во встроенном лаунчере игры) и перед каждым восстановлением. Старые копии никогда не удаляются автоматически.</translation>
    </message>
    <message>
        <source>No backups yet.</source>
        <translation>Резервных копий пока нет.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Restore the saves of %1?</source>
        <translation>Восстановить сохранения от %1?</translation>
    </message>
    <message>
        <source>The current saves of %1 are copied to a new backup first, then replaced by this copy. Only this game's saves (Title ID %2) change; the copy itself stays.</source>
        <translation>Сначала текущие сохранения %1 копируются в новую резервную копию, затем заменяются этой копией. Меняются только сохранения этой игры (Title ID %2); сама копия остаётся.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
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
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>The launcher&apos;s own preferences (they do not change the game)</source>
        <translation>Параметры самого лаунчера (на игру не влияют)</translation>
    </message>
    <message>
        <source>Written to %1 — the file the game reads; unknown keys and comments are kept</source>
        <translation>Записывается в %1 — файл, который читает игра; неизвестные ключи и комментарии сохраняются</translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation>По умолчанию</translation>
    </message>
</context>
<context>
    <name>SettingsSaveBar</name>
    <message>
        <source>Cannot be saved: see the problem above</source>
        <translation>Сохранить нельзя: см. выше</translation>
    </message>
    <message>
        <source>Unsaved changes: %1. The game reads them at its next start.</source>
        <translation>Несохранённых изменений: %1. Игра прочитает их при следующем запуске.</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
</context>
<context>
    <name>SettingsSectionList</name>
    <message>
        <source>Launcher</source>
        <translation>Лаунчер</translation>
    </message>
</context>
</TS>
