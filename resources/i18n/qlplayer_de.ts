<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>quillmere</name>
    <message>
        <source> Uhr</source>
        <translation> Uhr</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_NO_HITS</source>
        <translation>Keine Treffer für „%1“</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_BROADCAST</source>
        <translation>%1 Sendungen</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_PODCAST</source>
        <translation>%1 Podcasts</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_RECORD</source>
        <translation>%1 Aufnahmen</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_STATION</source>
        <translation>%1 Sender</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_BROADCAST</source>
        <translation>%1 Sendung</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_PODCAST</source>
        <translation>%1 Podcast</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_RECORD</source>
        <translation>%1 Aufnahme</translation>
    </message>
    <message>
        <source>%1 TEXT_POPUP_SERVICE_UNREACHABLE_EMPTY_TEXT</source>
        <translation>%1 antwortet nicht. Die Senderliste ist noch leer; sie wird beim nächsten Start wieder angefragt.</translation>
    </message>
    <message>
        <source>%1 TEXT_POPUP_SERVICE_UNREACHABLE_TEXT</source>
        <translation>%1 antwortet nicht. Die Senderliste bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>%1 TEXT_RECORDING_TIME</source>
        <translation>Aufnahme %1</translation>
    </message>
    <message>
        <source>TEXT_RECORDING_STATION %1</source>
        <translation>● %1</translation>
    </message>
    <message>
        <source>TEXT_STATUS_NO_SOUND</source>
        <translation>Keine Antwort – neuer Versuch läuft</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_SOUND_TITLE</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_SOUND_TEXT</source>
        <translation>„%1“ antwortet seit 15 Sekunden nicht. Der Player versucht es weiter; mit Stopp hören Sie auf.</translation>
    </message>
    <message>
        <source>ACTION_MUTE</source>
        <translation>Ton aus</translation>
    </message>
    <message>
        <source>ACTION_PLAY</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>ACTION_QUIT_PLAYER</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>ACTION_RESTORE_PLAYER</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>ACTION_STOP</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>ACTION_UNMUTE</source>
        <translation>Ton an</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_OEFFNEN</source>
        <translation>Im Browser öffnen</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_PAGE_UNAVAILABLE</source>
        <translation>Diese Seite ist gerade nicht erreichbar.</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_SCHLIESSEN</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_BTN_BACK</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>TEXT_BTN_EXTRASCREEN</source>
        <translation>Senderliste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>TEXT_BTN_FORWARD</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>TEXT_BTN_MUTE</source>
        <translation>Ton aus/an</translation>
    </message>
    <message>
        <source>TEXT_BTN_PAUSE</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>TEXT_BTN_PLAY</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>TEXT_BTN_RECORD</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_BTN_STOP</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_PODURL</source>
        <translation>Geben Sie die Adresse des RSS-Feeds ein, zum Beispiel https://beispiel.de/podcast.xml. Sie steht meist auf der Seite des Podcasts unter „RSS“ oder „Feed“.</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_STREAMURL</source>
        <translation>Geben Sie die Adresse des Streams ein, zum Beispiel http://beispiel.de:8000/live.mp3 oder die Adresse einer Playlist (.m3u, .pls). Sie wird vor dem Speichern kurz angespielt.</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_TIMER_FORMAT</source>
        <translation>&lt;b&gt;Aufnahmeformat&lt;/b&gt;&lt;br&gt;MP3-Dateien sind klein und lassen sich fast überall abspielen; die Qualität bestimmt die Bitrate und damit die Dateigröße. WAV speichert den Klang unverändert, braucht aber etwa zehnmal so viel Platz.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_BUGS</source>
        <translation>Einen Fehler melden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_GENERAL</source>
        <translation>Allgemeine Fragen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_PODSUGG</source>
        <translation>Einen Podcast vorschlagen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_STATIONS</source>
        <translation>Kontakt für Radiosender</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_STATIONSUGG</source>
        <translation>Einen Sender vorschlagen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_TITEL</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_MANUELL_TITEL</source>
        <translation>Eigene Einstellung</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CLASSIC</source>
        <translation>Klassik</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CLUB</source>
        <translation>Club</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CONCERT</source>
        <translation>Konzert</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_DANCE</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_PARTY</source>
        <translation>Party</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_POP</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_REGGAE</source>
        <translation>Reggae</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_ROCK</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_SOFT</source>
        <translation>Soft</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_STD</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_TECHNO</source>
        <translation>Techno</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_TITEL</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_XTRABASS</source>
        <translation>Extra Bass</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_ADRESS</source>
        <translation>quillmere GmbH, Musterstraße 1, 12345 Musterstadt</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_COPYRIGHT</source>
        <translation>© quillmere GmbH. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_PLAYERINFO</source>
        <translation>%1Version %2, Skin %3 %4</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_SCROLL_DOWN</source>
        <translation>Nach unten blättern</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_SCROLL_UP</source>
        <translation>Nach oben blättern</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS</source>
        <translation>Vielen Dank an</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_DESIGN</source>
        <translation>Gestaltung: das Design-Team</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_DEV</source>
        <translation>Entwicklung: das Entwickler-Team</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_TESTER</source>
        <translation>Alle Testerinnen und Tester für ihre Geduld und ihre Hinweise</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_EQUALIZER</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_KONTAKT</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_KONTAKT_IMPRINT</source>
        <translation>Impressum</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_GENERAL</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_INTERNET</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_PODCAST</source>
        <translation>Podcasts</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_RECORD</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_STATION</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_CHOOSE</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_EMPTY</source>
        <translation>Bitte einen Ordner angeben. Der bisherige Ordner bleibt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_NOT_CREATED</source>
        <translation>Dieser Ordner kann nicht angelegt werden. Der bisherige Ordner bleibt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE</source>
        <translation>In diesen Ordner darf nicht geschrieben werden. Der bisherige Ordner bleibt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_NO_FOLDER</source>
        <translation>Das ist eine Datei, kein Ordner. Der bisherige Ordner bleibt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_RELATIVE</source>
        <translation>Bitte den vollständigen Pfad angeben (beginnt mit /). Der bisherige Ordner bleibt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP</source>
        <translation>Der ##player## startet, sobald Sie sich am Desktop anmelden. So verpasst der ##player## keine geplante Aufnahme.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_SYSTEMTRAY</source>
        <translation>Beim Minimieren in den Infobereich</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_SYSTEMTRAY_HELP</source>
        <translation>Minimiert zeigt sich der ##player## nur noch als Symbol im Infobereich der Kontrollleiste.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_UPDATES</source>
        <translation>Beim Start nach neuen Versionen suchen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP</source>
        <translation>Der ##player## fragt beim Start, ob es eine neue Version gibt, und bietet sie Ihnen an.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH</source>
        <translation>Proxy mit Anmeldung</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP</source>
        <translation>Verlangt Ihr Proxy eine Anmeldung, tragen Sie hier Benutzername und Passwort ein. Das Passwort verwahrt der Schlüsselbund Ihres Desktops.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_LOGIN</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW_SESSION</source>
        <translation>Kein Schlüsselbund gefunden: Das Passwort gilt nur bis zum Beenden.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY</source>
        <translation>Proxy-Server verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_ADDRESS</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP</source>
        <translation>Gehen Sie über einen HTTP-Proxy ins Internet, trägt der ##player## hier dessen Adresse und Port ein. Die Änderung gilt ab der nächsten Verbindung.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_ALL</source>
        <translation>Alle Folgen laden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_CURRENT</source>
        <translation>Nur die neueste Folge laden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_NONE</source>
        <translation>Keine Folge von selbst laden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_TITEL</source>
        <translation>Neue Folgen abonnierter Podcasts</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_FOLDER</source>
        <translation>Podcast-Ordner</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_CUT</source>
        <translation>Aufnahmen teilen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE</source>
        <translation>Speicherplatz für Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB</source>
        <translation>höchstens %1 GB</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_HELP</source>
        <translation>Belegen die Aufnahmen mehr Platz, löscht der ##player## die ältesten ungeschützten Aufnahmen.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_NOLIMIT</source>
        <translation>unbegrenzt</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_FOLDER</source>
        <translation>Aufnahme-Ordner</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_FORMAT</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_OVERTIME</source>
        <translation>Vorlauf und Nachlauf</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_BUFFER</source>
        <translation>Großen Puffer verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP</source>
        <translation>Der ##player## puffert 20 statt 3 Sekunden. Das hilft bei wackligen Verbindungen, der Sender setzt dann etwas später ein.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM</source>
        <translation>HTTP-Streaming des Decoders verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP</source>
        <translation>Der ##player## lässt den Decoder HTTP-Streams selbst laden. Schalten Sie es ein, wenn ein Sender sonst nicht spielt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_PLAYLASTSTATION</source>
        <translation>Beim Start den zuletzt gehörten Sender spielen</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_FILE_PROTECTED</source>
        <translation>Die Datei ist gegen Löschen geschützt.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_FOLDER_PROTECTED</source>
        <translation>Der Ordner ist gegen Änderungen geschützt.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_FOLDER_READONLY</source>
        <translation>Der Ordner ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_NOT_A_FILE</source>
        <translation>Die Datei ist nicht zugänglich.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_OTHERS_FILE</source>
        <translation>Die Datei gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_READONLY_DISK</source>
        <translation>Das Laufwerk ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>TEXT_DELETE_CAUSE_REFUSED</source>
        <translation>Das System hat das Löschen abgelehnt.</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_FOLGE</source>
        <translation>Teil %1 von %2</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_LIEST</source>
        <translation>Es liest:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_MIT</source>
        <translation>Mit:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_PRODUKTION</source>
        <translation>Produktion:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_VON</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PFEIL_DOWN</source>
        <translation>Nächster Eintrag</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PFEIL_UP</source>
        <translation>Vorheriger Eintrag</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_AUTHOR</source>
        <translation>Autor: %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_DATUM</source>
        <translation>Neueste Folge vom %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_FOLGE_DATUM</source>
        <translation>Folge vom %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_LANGUAGE</source>
        <translation>Sprache: %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_TIMER_SETTINGS_CUT_PARAMS1</source>
        <translation>Nicht teilen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_DET</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_DET_ACCESSIBLE</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_LIST</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_LIST_ACCESSIBLE</source>
        <translation>Liste anzeigen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_TRENNER</source>
        <translation>|</translation>
    </message>
    <message>
        <source>TEXT_FILTER_ADDOWN</source>
        <translation>Eigene Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_ALL</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>TEXT_FILTER_AUSWAHL</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>TEXT_FILTER_BROADCAST_ALL</source>
        <translation>Alle Sendungen</translation>
    </message>
    <message>
        <source>TEXT_FILTER_BROADCAST_STATIONS</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_COUNTRY</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY_TODAY</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY_TOMORROW</source>
        <translation>Morgen</translation>
    </message>
    <message>
        <source>TEXT_FILTER_GENRE</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>TEXT_FILTER_INTERSECT</source>
        <translation>Überschneidungen</translation>
    </message>
    <message>
        <source>TEXT_FILTER_LANGUAGE</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>TEXT_FILTER_PODOWN</source>
        <translation>Eigene Podcasts</translation>
    </message>
    <message>
        <source>TEXT_FILTER_RECORD_ALL</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>TEXT_FILTER_SENDUNGEN_WISHLIST_ALL</source>
        <translation>Alle Wunschlisten</translation>
    </message>
    <message>
        <source>TEXT_FILTER_STATIONALL</source>
        <translation>Alle Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_STICHWORT</source>
        <translation>Suchen ...</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPALL</source>
        <translation>Alle Charts</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPALL_POD</source>
        <translation>Alle Top-Podcasts</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPDATE %1</source>
        <translation>Charts vom %1</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TYPE</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_FAV</source>
        <translation>Hier finden Sie Ihre Lieblingssender. Fügen Sie einen Sender mit dem Stern in der Senderliste zu Ihren Favoriten hinzu.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_PODCASTS</source>
        <translation>Hier finden Sie Ihre abonnierten Podcasts. Neue Folgen lädt ##player## automatisch.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_ALL</source>
        <translation>Hier finden Sie alle Ihre Aufnahmen.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_NEW</source>
        <translation>Hier finden Sie Ihre neuen Aufnahmen, die Sie noch nicht angehört haben.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_TIMER</source>
        <translation>Hier finden Sie alle geplanten Aufnahmen. ##player## nimmt sie zur eingestellten Zeit auf.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_MY</source>
        <translation>Hier finden Sie die Sendungen, die Sie sich vorgemerkt haben.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_NOW</source>
        <translation>Hier sehen Sie, welche Ihrer Sendungen gerade laufen: vorgemerkte, solche, die aufgenommen werden, und solche, die eine Ihrer Wunschlisten gefunden hat.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST</source>
        <translation>Legen Sie eine Wunschliste an: ##player## findet passende Sendungen und nimmt sie auf Wunsch auf.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_TITEL</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>TEXT_GENRE_ALL</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>TEXT_GENRE_UNBEKANNT</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>TEXT_HILFE</source>
        <translation> – Hilfe</translation>
    </message>
    <message>
        <source>TEXT_KBIT</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_DEFAULT</source>
        <translation>Diese Liste ist leer.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_RECORD_NEW</source>
        <translation>Es gibt keine neuen Aufnahmen.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_RECORD_OVERLAP</source>
        <translation>Es gibt keine überschneidenden Aufnahmen.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_MY</source>
        <translation>Sie haben noch keine Sendungen vorgemerkt.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_NOW</source>
        <translation>Gerade läuft keine Ihrer Sendungen: keine vorgemerkte, keine, die aufgenommen wird, und keine, die eine Ihrer Wunschlisten gefunden hat.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_WISHLIST</source>
        <translation>Zu Ihren Wunschlisten gibt es keine Sendungen.</translation>
    </message>
    <message>
        <source>TEXT_MAIN_CLOSE</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_MAIN_HELP</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>TEXT_MAIN_MINIMIZE</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>TEXT_MENU</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>TEXT_MENU_OPTIONEN</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_FAV</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>TEXT_NAVI_LAST</source>
        <translation>Zuletzt gehört</translation>
    </message>
    <message>
        <source>TEXT_NAVI_NEWSTATION</source>
        <translation>Neue Sender</translation>
    </message>
    <message>
        <source>TEXT_NAVI_PODCAST</source>
        <translation>Podcasts</translation>
    </message>
    <message>
        <source>TEXT_NAVI_PODCAST_ABO</source>
        <translation>Abonniert</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_ALL</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_NEW</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_TIMER</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SEARCH</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN</source>
        <translation>Sendungen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_MY</source>
        <translation>Vorgemerkt</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_NOW</source>
        <translation>Jetzt im Radio</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_TIPPS</source>
        <translation>Tipps</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_WISHLIST</source>
        <translation>Wunschlisten</translation>
    </message>
    <message>
        <source>TEXT_NAVI_STATION</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_NAVI_TOPS</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>TEXT_OPTIONEN_OEFFNEN</source>
        <translation>Optionen öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONEN_SCHLIESSEN</source>
        <translation>Optionen schließen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DELETE</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DET</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Folge herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_EMPFEHLEN</source>
        <translation>Empfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_FAVADD</source>
        <translation>Merken</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_FAVDEL</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_HOME</source>
        <translation>Homepage</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_KATEGORIE</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_LISTEN</source>
        <translation>Anhören</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PODABO</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PODABO_NO</source>
        <translation>Kündigen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_POD_DOWNLOAD_ALL</source>
        <translation>Alle laden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROGRAMSETTINGS</source>
        <translation>Timer ändern</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROTECT</source>
        <translation>Schützen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROTECT_OFF</source>
        <translation>Freigeben</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_ONCE</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_ONCE_DET</source>
        <translation>Nicht mehr regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_REGULAR</source>
        <translation>Als Serie</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_REGULAR_DET</source>
        <translation>Regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_STOP</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_STOP_DET</source>
        <translation>Aufnahme abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_SETTINGS</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_SETTINGS_DET</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TIMER</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Download abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE</source>
        <translation>Folge löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_RECORD</source>
        <translation>Aufnahme löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_SENDUNG</source>
        <translation>Sendung löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DET</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Folge herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST</source>
        <translation>Sendung empfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST</source>
        <translation>Podcast empfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION</source>
        <translation>Sender empfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_FAVADD</source>
        <translation>Sender zu den Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_FAVDEL</source>
        <translation>Sender aus den Favoriten entfernen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_BROADCAST</source>
        <translation>Homepage der Sendung öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_PODCAST</source>
        <translation>Homepage des Podcasts öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_STATION</source>
        <translation>Homepage des Senders öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_KATEGORIE</source>
        <translation>Eigenen Kategorien zuordnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PODABO</source>
        <translation>Podcast abonnieren</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PODABO_NO</source>
        <translation>Abonnement beenden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL</source>
        <translation>Alle Folgen herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PROTECT</source>
        <translation>Aufnahme vor dem Löschen schützen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PROTECT_OFF</source>
        <translation>Schutz der Aufnahme aufheben</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_ONCE</source>
        <translation>Nur diese Sendung aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_REGULAR</source>
        <translation>Sendung regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_STOP</source>
        <translation>Aufnahme abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_SETTINGS</source>
        <translation>Aufnahme-Einstellungen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_TIMER</source>
        <translation>Aufnahme planen</translation>
    </message>
    <message>
        <source>TEXT_PLAYER_READY</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>TEXT_PODCAST_PODOWN</source>
        <translation>Podcast hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADD</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_FAIL_TEXT</source>
        <translation>Unter dieser Adresse spielt kein Stream. Sie können die Adresse ändern oder den Sender trotzdem speichern.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_FAIL_TITEL</source>
        <translation>Stream nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_GENRE</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_HOME</source>
        <translation>Homepage:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_HOMEPAGE</source>
        <translation>Homepage:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_NAME</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_NOT_PLAYED</source>
        <translation>Unter dieser Adresse spielt kein Stream.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_NO_NAME</source>
        <translation>Bitte geben Sie einen Namen ein.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_NO_STREAM</source>
        <translation>Bitte geben Sie die Stream-Adresse ein.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_OK_TEXT</source>
        <translation>Der Sender wurde gespeichert.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_OK_TITEL</source>
        <translation>Sender gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STATION</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STREAM</source>
        <translation>Stream-Adresse:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_TITEL</source>
        <translation>Eigenen Sender hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_TITEL_EDIT</source>
        <translation>Eigenen Sender bearbeiten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_URL</source>
        <translation>Stream-Adresse:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_WAIT_TEXT</source>
        <translation>Die Adresse wird geprüft ...</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_WAIT_TITEL</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHOOSE</source>
        <translation>Bitte wählen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE_TEXT</source>
        <translation>Eine Aufnahme läuft noch. Wenn Sie ##player## jetzt beenden, wird sie abgebrochen. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE_TEXT_MORE</source>
        <translation>%1 Aufnahmen laufen noch. Wenn Sie ##player## jetzt beenden, werden sie abgebrochen. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE_TITEL</source>
        <translation>##player## beenden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DB_UPDATE_TEXT</source>
        <translation>Die Senderliste wird aktualisiert. Das kann einen Moment dauern.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DB_UPDATE_TITEL</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FAIL_FILE_TEXT</source>
        <translation>Die Aufnahme konnte nicht gelöscht werden: „%1“ im Ordner „%2“ lässt sich nicht löschen. %3</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FAIL_TEXT</source>
        <translation>Die Aufnahme konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FAIL_TITEL</source>
        <translation>Löschen fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_OK_TEXT</source>
        <translation>Die Aufnahme wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_OK_TITEL</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT</source>
        <translation>Die Folge konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT</source>
        <translation>Die Folge wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_PODCAST_FOLGE_TEXT</source>
        <translation>Möchten Sie diese Folge wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_STATION_OK_TEXT</source>
        <translation>Der Sender wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_STATION_TEXT</source>
        <translation>Möchten Sie diesen Sender wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_TEXT</source>
        <translation>Möchten Sie diese Aufnahme wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_TITEL</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_OK_TEXT</source>
        <translation>Die Wunschliste wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_OK_TITEL</source>
        <translation>Wunschliste gelöscht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_TEXT</source>
        <translation>Möchten Sie diese Wunschliste wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_TITEL</source>
        <translation>Wunschliste löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DOWNLOAD_DISK_FULL_TEXT</source>
        <translation>Die Folge konnte nicht gespeichert werden: auf dem Datenträger ist kein Platz mehr frei.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DOWNLOAD_DISK_FULL_TITEL</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_FAIL_TEXT</source>
        <translation>Die Empfehlung konnte nicht verschickt werden. Bitte prüfen Sie die Adressen und versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_FAIL_TITEL</source>
        <translation>Empfehlung nicht verschickt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MAILRECIP</source>
        <translation>E-Mail des Empfängers:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MAILSEND</source>
        <translation>Ihre E-Mail:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MESSAGE</source>
        <translation>Nachricht:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_OK_TEXT</source>
        <translation>Ihre Empfehlung ist unterwegs.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_OK_TITEL</source>
        <translation>Empfehlung verschickt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_TITEL: </source>
        <translation>Empfehlen: </translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVADD_OK_TEXT</source>
        <translation>Der Sender wurde zu Ihren Favoriten hinzugefügt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVADD_OK_TITEL</source>
        <translation>Favorit hinzugefügt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVDEL_OK_TEXT</source>
        <translation>Der Sender wurde aus Ihren Favoriten entfernt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVDEL_OK_TITEL</source>
        <translation>Favorit entfernt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FILE_ERROR_TEXT</source>
        <translation>Die Aufnahmedatei konnte nicht geschrieben werden. Ist der Datenträger voll oder der Aufnahmeordner nicht mehr da?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FILE_ERROR_TITEL</source>
        <translation>Aufnahmefehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_GENERAL_FAIL_TEXT</source>
        <translation>Die Daten konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_GENERAL_FAIL_TITEL</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_IGNORE</source>
        <translation>Trotzdem speichern</translation>
    </message>
    <message>
        <source>TEXT_POPUP_JA</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_CHOOSE</source>
        <translation>Vorhandene Kategorie wählen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_CHOOSE_NO</source>
        <translation>Keine Kategorie</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_NEW</source>
        <translation>Neue Kategorie anlegen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT
"%1".</source>
        <translation>Der Sender gehört jetzt zur Kategorie
"%1".</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT_PODCAST
"%1".</source>
        <translation>Der Podcast gehört jetzt zur Kategorie
"%1".</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT_REC
"%1".</source>
        <translation>Die Sendung gehört jetzt zur Kategorie
"%1".</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TITEL</source>
        <translation>Kategorie zugeordnet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_TITEL</source>
        <translation>Kategorie zuordnen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KEYRING_KEPT_TEXT</source>
        <translation>Das Proxy-Passwort konnte nicht aus dem Schlüsselbund des Desktops entfernt werden: Es ist dort noch gespeichert. Sie können es mit der Schlüsselverwaltung Ihres Desktops löschen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KEYRING_KEPT_TITEL</source>
        <translation>Proxy-Passwort noch gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LAME_MISSING_TEXT</source>
        <translation>Der MP3-Encoder (LAME) fehlt. Aufnahmen sind erst möglich, wenn er installiert ist.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LAME_TITEL</source>
        <translation>MP3-Encoder fehlt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_ADDTOFAV</source>
        <translation>Möchten Sie diesen Sender zu Ihren Favoriten hinzufügen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_CUSTOMURL</source>
        <translation>Möchten Sie diese Adresse abspielen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_FRAGE_TITEL</source>
        <translation>Link ausführen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_PLAYURL</source>
        <translation>Möchten Sie diese Adresse abspielen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_PODCAST</source>
        <translation>Möchten Sie diesen Podcast abonnieren?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_RECORDCHANNEL</source>
        <translation>Möchten Sie diesen Sender aufnehmen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_LINK_TIMER</source>
        <translation>Möchten Sie diese Aufnahme planen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NEIN</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_BROWSER_TEXT</source>
        <translation>Der Desktop hat kein Programm, das Webseiten und die Hilfe öffnet. Installieren Sie einen Webbrowser und xdg-utils.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_BROWSER_TITEL</source>
        <translation>Kein Webbrowser</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_WAKE_ALARM_TEXT</source>
        <translation>Geplante Aufnahmen können den Rechner nicht aus dem Ruhezustand wecken: das Programm darf die Weckzeit der Echtzeituhr nicht setzen. Lassen Sie den Rechner während der Aufnahme an oder erlauben Sie das Schreiben der Weckzeit (siehe README).</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_WAKE_ALARM_TITEL</source>
        <translation>Kein Wecken für Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLAY_FAIL_TEXT</source>
        <translation>Bitte später noch einmal versuchen oder etwas anderes wählen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLAY_NO_STREAM_TEXT</source>
        <translation>Dieser Sender bietet keinen Stream in einem Format an, das der Player abspielen kann. Bitte etwas anderes wählen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLAY_OWN_STATION_MISSING_TEXT</source>
        <translation>Dieser eigene Sender ist nicht mehr in Ihrer Liste. Bitte etwas anderes wählen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_OK_TEXT</source>
        <translation>Das Abo wurde beendet und die Folgen wurden gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL</source>
        <translation>Abo beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_TEXT</source>
        <translation>Möchten Sie die geladenen Folgen dieses Podcasts löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_TITEL</source>
        <translation>Abo beenden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_KEEP_OK_TEXT</source>
        <translation>Das Abo wurde beendet. Die geladenen Folgen bleiben erhalten.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL</source>
        <translation>Abo beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OK_TEXT</source>
        <translation>Sie haben den Podcast abonniert. Neue Folgen werden automatisch geladen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OK_TITEL</source>
        <translation>Podcast abonniert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_ABO_FAIL_TEXT</source>
        <translation>Der Podcast konnte nicht abonniert werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_ABO_FAIL_TITEL</source>
        <translation>Abo fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_MANUELL_UPDATE_TEXT</source>
        <translation>Die Folgen des Podcasts werden abgerufen. Bitte einen Moment Geduld.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL</source>
        <translation>Podcast wird geladen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT</source>
        <translation>Diese Folge kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE</source>
        <translation>Wiedergabe nicht möglich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_UPDATE_TEXT</source>
        <translation>Die Podcasts werden aktualisiert.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_UPDATE_TITEL</source>
        <translation>Podcasts aktualisieren</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_FAIL_TEXT</source>
        <translation>Unter dieser Adresse wurde kein Podcast gefunden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_FAIL_TITEL</source>
        <translation>Kein Podcast gefunden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_NOT_READ</source>
        <translation>Der Feed unter dieser Adresse konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_NO_URL</source>
        <translation>Bitte geben Sie die Adresse des Feeds ein.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_OK_TEXT</source>
        <translation>Der Podcast wurde hinzugefügt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_OK_TITEL</source>
        <translation>Podcast hinzugefügt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_TITEL</source>
        <translation>Podcast hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_URL</source>
        <translation>Feed-Adresse:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_WAIT_TEXT</source>
        <translation>Der Feed wird gelesen ...</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_FAIL_TEXT</source>
        <translation>Der Schutz der Aufnahme konnte nicht geändert werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_FAIL_TITEL</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_OFF_TEXT</source>
        <translation>Die Aufnahme ist nicht mehr geschützt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_OFF_TITEL</source>
        <translation>Schutz aufgehoben</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_ON_TEXT</source>
        <translation>Die Aufnahme ist jetzt vor dem Löschen geschützt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_ON_TITEL</source>
        <translation>Aufnahme geschützt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_DELETE</source>
        <translation>Eintrag löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_SEARCH</source>
        <translation>Datei suchen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_TEXT</source>
        <translation>Die Datei dieser Aufnahme wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_TITEL</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FILEDIALOG_TITEL</source>
        <translation>Aufnahmedatei suchen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECON</source>
        <translation>Weiter aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECORDING_FILE_MISSING_TEXT</source>
        <translation>Die Datei der Aufnahme ist nicht mehr vorhanden. Sie wurde verschoben oder gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECORDING_FILE_MISSING_TITEL</source>
        <translation>Aufnahme nicht gefunden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECSTOP</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_REFUSED_WEB_ADDRESS</source>
        <translation>Die Adresse muss mit http:// oder https:// beginnen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SAVE</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SEND</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SERVICE_UNREACHABLE_TITEL</source>
        <translation>Senderverzeichnis nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SETTINGS_NOT_SAVED_TEXT</source>
        <translation>Die Einstellung konnte nicht gespeichert werden. Angezeigt wird wieder, was gespeichert ist.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SETTINGS_NOT_SAVED_TITEL</source>
        <translation>Nicht gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SHUTDOWN1_TEXT</source>
        <translation>In den nächsten 12 Stunden ist eine Aufnahme geplant; endet die Sitzung, findet sie nicht statt. Trotzdem beenden? Ohne Antwort endet die Sitzung in %1 Sekunden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SHUTDOWN1_TITEL</source>
        <translation>Sitzungsende vor einer geplanten Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SHUTDOWN2_TEXT</source>
        <translation>Eine Aufnahme läuft. Endet die Sitzung, endet auch die Aufnahme; was bis dahin aufgenommen ist, bleibt gespeichert. Trotzdem beenden? Ohne Antwort endet die Sitzung in %1 Sekunden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SHUTDOWN2_TITEL</source>
        <translation>Sitzungsende während einer Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SOUNDDEVICE_TEXT</source>
        <translation>Kein Audiogerät lässt sich öffnen. Bitte die Toneinstellungen des Systems prüfen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SOUNDDEVICE_TITEL</source>
        <translation>Kein Ton möglich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_RECON_TEXT_VANTO</source>
        <translation>Die Aufnahme läuft weiter.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_RECSTOP_TEXT</source>
        <translation>Die Aufnahme wurde beendet.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_TITEL</source>
        <translation>Senderwechsel</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_TEXT_VANTO</source>
        <translation>Eine Aufnahme läuft. Soll sie weiterlaufen oder beendet werden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_TITEL</source>
        <translation>Senderwechsel</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMERBTN</source>
        <translation>Aufnahme planen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_FAIL_TEXT</source>
        <translation>Die Aufnahme konnte nicht geplant werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_FAIL_TITEL</source>
        <translation>Planung fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_DATE</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_SENDUNG</source>
        <translation>Sendung:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME_FROM</source>
        <translation>von</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME_TILL</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TITEL</source>
        <translation>Aufnahme auf %1</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OK_TEXT</source>
        <translation>Die Aufnahme wurde geplant.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OK_TITEL</source>
        <translation>Aufnahme geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OVER_TEXT</source>
        <translation>Die Sendung ist bereits zu Ende und kann nicht mehr aufgenommen werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OVER_TITEL</source>
        <translation>Sendung vorbei</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT</source>
        <translation>Alle Teile dieser Sendung werden aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL</source>
        <translation>Mehrteiler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY</source>
        <translation>Wochentage:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DI</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DO</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_FR</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MI</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MO</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SA</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SO</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_EINPLANNEN</source>
        <translation>Einplanen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE</source>
        <translation>Wiederholung:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_MONTH</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_WEEK</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_TITEL</source>
        <translation>Regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_WEEK</source>
        <translation>Woche im Monat:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT</source>
        <translation>Die Sendung wird nicht mehr regelmäßig aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL</source>
        <translation>Regelmäßige Aufnahme beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT</source>
        <translation>Die Sendung wird ab jetzt regelmäßig aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL</source>
        <translation>Regelmäßige Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT</source>
        <translation>Schneiden:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS1</source>
        <translation>nicht schneiden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2</source>
        <translation>alle %1</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB</source>
        <translation>alle %1 MB</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN</source>
        <translation>alle %1 Min.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3</source>
        <translation>MP3</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1</source>
        <translation>Sehr hoch (256 kbit/s)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE</source>
        <translation>ca. 115 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR</source>
        <translation>Sehr hoch, variabel (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR_ANZEIGE</source>
        <translation>höchstens ca. 115 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2</source>
        <translation>Hoch (196 kbit/s)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_ANZEIGE</source>
        <translation>ca. 88 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR</source>
        <translation>Hoch, variabel (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE</source>
        <translation>höchstens ca. 88 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3</source>
        <translation>Normal (128 kbit/s)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_ANZEIGE</source>
        <translation>ca. 58 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR</source>
        <translation>Normal, variabel (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR_ANZEIGE</source>
        <translation>höchstens ca. 58 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4</source>
        <translation>Mittel (96 kbit/s)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_ANZEIGE</source>
        <translation>ca. 43 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR</source>
        <translation>Mittel, variabel (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE</source>
        <translation>höchstens ca. 43 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5</source>
        <translation>Niedrig (64 kbit/s)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_ANZEIGE</source>
        <translation>ca. 29 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR</source>
        <translation>Niedrig, variabel (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR_ANZEIGE</source>
        <translation>höchstens ca. 29 MB pro Stunde</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV</source>
        <translation>WAV</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_NOT_SAVED_TEXT</source>
        <translation>Die Aufnahme-Einstellungen konnten nicht gespeichert werden. Die bisherigen Einstellungen gelten weiter.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME</source>
        <translation>Aufnahmezeit:</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_SHUTDOWN</source>
        <translation>Danach den Computer ausschalten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_TITEL</source>
        <translation>Aufnahme-Einstellungen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT</source>
        <translation>Der Computer wird in %1 Sekunden heruntergefahren, obwohl noch Aufnahmen geplant sind. Diese finden dann nicht statt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SHUTDOWN_WARN_TITEL</source>
        <translation>Geplante Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UNKNOWN_ERROR_TEXT</source>
        <translation>Bei der Aufnahme ist ein unbekannter Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UNKNOWN_ERROR_TITEL</source>
        <translation>Aufnahmefehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_VOTE_OK_TEXT</source>
        <translation>Vielen Dank für Ihre Bewertung!</translation>
    </message>
    <message>
        <source>TEXT_POPUP_VOTE_OK_TITEL</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_EXISTS</source>
        <translation>Diese Wunschliste gibt es schon.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT</source>
        <translation>Die Wunschliste konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_NO_INPUT</source>
        <translation>Bitte geben Sie ein Stichwort ein oder wählen Sie ein Genre.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_OK_TEXT</source>
        <translation>Die Wunschliste wurde gespeichert.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_OK_TITEL</source>
        <translation>Wunschliste gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_RECAUTO</source>
        <translation>Automatisch aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_TITEL</source>
        <translation>Wunschliste</translation>
    </message>
    <message>
        <source>TEXT_SENDER_ADDOWN</source>
        <translation>Sender hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_SENDUNGEN_WISHLIST_DELETE</source>
        <translation>Wunschliste löschen</translation>
    </message>
    <message>
        <source>TEXT_SENDUNGEN_WISHLIST_NEW</source>
        <translation>Neue Wunschliste</translation>
    </message>
    <message>
        <source>TEXT_SERVICE_NOT_SET</source>
        <translation>(kein Dienst eingestellt)</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_CUTDIRECT_MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_CUTDIRECT_MIN</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_BACK</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_FORWARD</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT</source>
        <translation>Favoriten und eigene Sender übernehmen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_DONE_TEXT</source>
        <translation>Favoriten: %1 übernommen, %2 übersprungen. Eigene Sender: %3 übernommen, %4 übersprungen.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_DONE_TITEL</source>
        <translation>Daten übernommen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_TITEL</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_MORE_TEXT</source>
        <translation>Willkommen bei ##player##! In wenigen Schritten richten Sie den Player ein.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG</source>
        <translation>Themen:</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_CHILD</source>
        <translation>Kinder</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_CONCERT</source>
        <translation>Konzert</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_DANCE</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_DRAMA</source>
        <translation>Hörspiel</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_INFO</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_MUSIC</source>
        <translation>Musik</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_CATEG_NONE</source>
        <translation>Bitte wählen Sie ein Thema.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_HELP</source>
        <translation>Der Newsletter kommt per E-Mail und weist auf Sendungen zu den Themen hin, die Sie wählen. Sie können ihn jederzeit abbestellen.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_MAIL</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_MAIL_WRONG</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_TEXT</source>
        <translation>Ja, ich möchte den Newsletter erhalten.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_TITEL</source>
        <translation>Newsletter</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_RECORD_MP3</source>
        <translation>Aufnahmen als MP3 speichern</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_RECORD_TITEL</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_SAVE</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_STEP</source>
        <translation>Schritt %1 von %2</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_TITEL</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>TEXT_SPLASH_CLOSE</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_SPLASH_PLUS</source>
        <translation>##player## wird gestartet ...</translation>
    </message>
    <message>
        <source>TEXT_STATUS_BUFFER</source>
        <translation>Puffern ...</translation>
    </message>
    <message>
        <source>TEXT_STATUS_CONNECT</source>
        <translation>Verbinden ...</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_OWN_STATION_MISSING</source>
        <translation>Eigener Sender nicht gefunden</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_LOCALFILE</source>
        <translation>Datei kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_PODCAST</source>
        <translation>Podcast kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_STATION</source>
        <translation>Sender kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOUNDDEVICE</source>
        <translation>Kein Audiogerät verfügbar</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_LOCALFILE</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_PODCAST</source>
        <translation>Podcast nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_STATION</source>
        <translation>Sender nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_STATUS_PODABO</source>
        <translation>Abonniert</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECOK</source>
        <translation>Aufnahme geplant</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECON</source>
        <translation>Wird gerade aufgenommen</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECOVERLAP</source>
        <translation>Aufnahme geplant, überschneidet sich mit einer anderen</translation>
    </message>
    <message>
        <source>TEXT_STATUS_START</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>TEXT_STICHWORT</source>
        <translation>Stichwort:</translation>
    </message>
    <message>
        <source>TEXT_TOPS_NEU</source>
        <translation>NEU</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_FEHLER</source>
        <translation>Das Update konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_FRAGE</source>
        <translation>Jetzt herunterladen?</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_HINWEIS</source>
        <translation>Eine neue Version von ##player## ist verfügbar.</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_KOMPLETT</source>
        <translation>Das Update wurde geladen. Beenden Sie ##player##, um es zu installieren.</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_STATUS</source>
        <translation>Lade Update ... %1 %</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_STATUS_BYTES</source>
        <translation>Lade Update ... %1 Bytes</translation>
    </message>
    <message>
        <source>TEXT_UPDATE_TITEL</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>TEXT_VOTE_INFO</source>
        <translation>%1 Bewertungen</translation>
    </message>
    <message>
        <source>TEXT_VOTE_INFO_EINZAHL</source>
        <translation>1 Bewertung</translation>
    </message>
    <message>
        <source>TXT_AUFNAHME</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_10000_HZ</source>
        <translation>10 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_1000_HZ</source>
        <translation>1 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_12000_HZ</source>
        <translation>12 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_170_HZ</source>
        <translation>170 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_3000_HZ</source>
        <translation>3 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_310_HZ</source>
        <translation>310 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_6000_HZ</source>
        <translation>6 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_600_HZ</source>
        <translation>600 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_60_HZ</source>
        <translation>60 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_8000_HZ</source>
        <translation>8 kHz</translation>
    </message>
    <message>
        <source>TXT_PODCAST</source>
        <translation>Podcast</translation>
    </message>
    <message>
        <source>TXT_SENDER</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TXT_SENDUNG</source>
        <translation>Sendung</translation>
    </message>
</context>
</TS>
