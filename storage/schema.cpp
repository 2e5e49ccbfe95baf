/*
 * Supplies the SQL texts that build the database and runs none of them itself. The tables must be
 * created before the indexes, because each index names a table from schemaStatements(). The table
 * logging_data is absent from that list and has its own function, while pdb_podcasts is in the
 * list and also available alone, for the migration that rebuilds it. Every statement says "if not
 * exists" and leaves what is already there as it is. A column added to a text therefore reaches
 * newly created tables only; existing ones need a migration step for it.
 */
#include "schema.h"

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid. Each entry is one complete statement to be run by itself. Neighbouring literals are
// joined without anything between them, so a text that breaks between two words has to keep its
// space before the quote, and only the comma after the closing literal separates two statements; a
// missing comma would melt two tables into one text.
const QStringList& schemaStatements()
{
    // SQLite numbers new rows by itself only where the key's type is exactly INTEGER, as in
    // rdb_user_stations or pdb_sendungen; with "int primary key" or "int(4) primary key" the
    // insert has to bring the id. AUTOINCREMENT also keeps the number of a deleted row from being
    // given out again. Lengths such as varchar(50) are not enforced, so a longer text is stored
    // whole. In rdb_recent_sender the key is position and not id, so one id may occur several
    // times. The table sys_val has no key, so it does not itself stop a second row with the same
    // name.
    static const QStringList statements = {
        "create table if not exists logos ( url varchar(1024), logo blob )",
        "create table if not exists define_genre (id int primary key,name varchar(50),name_en "
        "varchar(50),sequence int)",
        "create table if not exists define_sprache (id int primary key,name varchar(50),name_en "
        "varchar(50),sequence int)",
        "create table if not exists define_land (id int primary key,name varchar(50),name_en "
        "varchar(50),sequence int)",
        "create table if not exists define_stationtyp (id int primary key,name varchar(50),name_en "
        "varchar(50))",
        "create table if not exists define_streamformat (id int primary key,name varchar(50))",
        "create table if not exists define_podcast_genre (id int primary key,name "
        "varchar(50),name_en varchar(50),sequence int)",
        "create table if not exists define_sendung_genre (id int primary key,name "
        "varchar(50),name_en varchar(50),sequence int)",
        "create table if not exists rdb_favoriten (id int primary key)",
        "create table if not exists rdb_topsender (id int primary key,time int)",
        "create table if not exists rdb_topsender_last_entry (id int primary key,time int)",
        "create table if not exists rdb_topsender_platzierung (channel_id int,main_genre_id "
        "int,platzierung int)",
        "create table if not exists rdb_topsender_last_entry_platzierung (channel_id "
        "int,main_genre_id int,platzierung int)",
        "create table if not exists rdb_recent_sender (id int ,position INTEGER primary key "
        "AUTOINCREMENT)",
        "create table if not exists rdb_user_stations (id INTEGER primary key AUTOINCREMENT,name "
        "varchar(50),homepage varchar(150),genre_id int(4),format_id int(4),stream_url "
        "varchar(255))",
        "create table if not exists define_user_genre (id INTEGER primary key AUTOINCREMENT,name "
        "varchar(50))",
        "create table if not exists relation_channel_user_genre (channel_id int(4),genre_id "
        "int(4))",
        "create table if not exists relation_sendung_user_genre (sendung_id int(4),genre_id "
        "int(4))",
        "create table if not exists relation_podcast_user_genre (podcast_id int(4),genre_id "
        "int(4))",
        "create table if not exists listen_time (stream_id int(4),von varchar(14),bis "
        "varchar(14),url varchar(256),durationconnect int(4))",
        "create table if not exists recording_time (stream_id int(4),von varchar(14),bis "
        "varchar(14))",
        "create table if not exists podcast_usage (podcast_id int(4))",
        "create table if not exists rdb_stations (id int(4) primary key,name varchar(50),homepage "
        "varchar(150),typ_id int(4),land_id int(4),region_id int(4),logo60 varchar(255),logo190 "
        "varchar(255))",
        "create table if not exists rdb_channels (id int(4) primary key,station_id int(4),name "
        "varchar(150),description varchar(255),description_en varchar(255),ql_meta_url "
        "varchar(255),creationtime timestamp,changetime timestamp NOT NULL,on_air_anytime "
        "int,ratingsum int,ratingcount int)",
        "create table if not exists rdb_streams (id int(4) primary key,channel_id int(4),url "
        "varchar(255),format_id int(4),quality int,durationconnect int,creationtime "
        "timestamp,changetime timestamp)",
        "create table if not exists pdb_podcasts (id int(4) primary key,folgen_count int(4),url "
        "varchar(255),titel varchar(255),description varchar(1024),homepage "
        "varchar(255),channel_id int(4),sprache_id int(4),logo varchar(255),creationtime "
        "timestamp,podcast_status int,zuletzt_aktualisiert timestamp,ratingsum int,ratingcount "
        "int,autor varchar(255))",
        "create table if not exists pdb_podcast_folgen (podcast_id int(4),titel "
        "varchar(255),description varchar(1024),enclosure_url varchar(255),enclosure_size "
        "int(4),enclosure_mime_type varchar(255),datei_pfad varchar(255),schon_gehoert int,datum "
        "timestamp)",
        "create table if not exists pdb_toppodcasts (id int primary key,count int)",
        "create table if not exists pdb_toppodcast_platzierung (podcast_id int,main_genre_id "
        "int,platzierung int)",
        "create table if not exists pdb_sendungen (id INTEGER primary key AUTOINCREMENT,channel_id "
        "int(4),sendung_id int(4),orig varchar(20),vorschau_id int(4),genre int(4),datum "
        "timestamp,dauer int(4),wiederholungs_art int,wiederholungs_art_details "
        "int,wiederholung_tage varchar(20),homepage varchar(255),sendung_name "
        "varchar(255),sendung_beschreibung varchar(1024),vorschau_headline "
        "varchar(255),vorschau_beschreibung varchar(1024),vorschau_anzahlteile "
        "int(4),vorschau_aktuellerteil int(4),vorschau_darstellungsart int,vorschau_istipp "
        "int,inhalt_headline varchar(255),inhalt_beschreibung varchar(1024),inhalt_interpret "
        "varchar(255),inhalt_jahr varchar(100),inhalt_mitwirkende varchar(255),inhalt_wo "
        "varchar(255),inhalt_interpretinfos varchar(255),bild varchar(255),bildquelle "
        "varchar(255),bildfotograf varchar(255),eintrags_ursprung int,status int,dateiname "
        "varchar(1024),schon_gehoert int,geschuetzt int) ",
        "create table if not exists rel_sendungen_dateien (sendungen_id INTEGER,dateiname "
        "varchar(1024),index_nr int)",
        "create table if not exists pdb_recording_settings (sendungen_id INTEGER primary "
        "key,runterfahren int, anfang_verlaengern int, ende_verlaengern int,aufnahme_format int, "
        "format_setting int,schneiden int)",
        "create table if not exists pdb_periodical_recording (id INTEGER primary key "
        "AUTOINCREMENT,sendungen_id int,eintrag_typ int,sendung_id int, anzahl_teil int, stichwort "
        "varchar(1024),genre_id int,channel_id int(4),sendung_name varchar(255),datum "
        "timestamp,dauer int(4),wiederholungs_art int,wiederholungs_art_details "
        "int,wiederholung_tage varchar(20))",
        "create table if not exists pdb_group_recording (periodical_recording_id int,sendungen_id "
        "int)",
        "create table if not exists relation_channel_genre (channel_id int(4),genre_id int(4))",
        "create table if not exists relation_channel_sprachen (channel_id int(4),sprachen_id "
        "int(4))",
        "create table if not exists relation_podcast_genre (podcast_id int(4),genre_id int(4))",
        "create table if not exists relation_podcast_genre_genre (id int(4),main_id int(4))",
        "create table if not exists relation_sendung_genre_genre (id int(4),main_id int(4))",
        "create table if not exists relation_genre_genre (id int(4),main_id int(4))",
        "create table if not exists relation_land_land (id int(4),main_id int(4))",
        "create table if not exists relation_sendung_wishlist (pdb_periodical_recording_id "
        "int(4),sendungen_id int(4))",
        "create table if not exists sys_val (key varchar(50),value blob)",
        "create table if not exists version_info (modul varchar(255),version varchar(255),status "
        "int,download_url blob(1024),info_url varchar(255),info_size varchar(255))",
    };
    // The entries for pdb_periodical_recording and version_info already hold the columns that the
    // migration steps add, so addColumn() finds them in a newly created table and skips the ALTER
    // statement.
    return statements;
}

// The primary key is the time text, so a second row with the same text is refused. Log::addEntry()
// takes its text from uniqueEntryTime(): two events at 12:00:00.005 are stored as .005 and .006.
// The text has a fixed width with the year first, so sorting it as text also sorts by time.
QString loggingTableStatement()
{
    return "create table if not exists logging_data (name varchar(50),timestamp varchar(50) "
           "primary key )";
}

// Holds the same columns as the pdb_podcasts entry in schemaStatements(); a change has to be made
// in both, or a migrated file ends up with another table than a new one.
QString podcastTableStatement()
{
    return "create table if not exists pdb_podcasts (id int(4) primary key,folgen_count int(4),url "
           "varchar(255),titel varchar(255),description varchar(1024),homepage "
           "varchar(255),channel_id int(4),sprache_id int(4),logo varchar(255),creationtime "
           "timestamp,podcast_status int,zuletzt_aktualisiert timestamp,ratingsum int,ratingcount "
           "int,autor varchar(255))";
}

// The order of columns in an index decides what it serves: (sendung_id,datum,orig) helps a search
// by sendung_id, or by sendung_id and datum, but hardly one by orig alone. That is why
// relation_channel_genre has two indexes with the same columns in opposite order. No index here is
// unique, so duplicate rows are still accepted. SQLite compares only the name for "if not exists",
// so a changed column list under an old name has no effect in existing files; it needs a new name.
const QStringList& indexStatements()
{
    // Lookups of the programme-guide merge; without them a merge of a two-week guide holds the
    // write lock for minutes. Episodes are looked up by their enclosure address on every feed
    // refresh and merge. Indexes leave the tables as they are.
    static const QStringList statements = {
        "create index if not exists idx_pdb_sendungen_match on pdb_sendungen "
        "(sendung_id,datum,orig)",
        "create index if not exists idx_pdb_group_recording_member on pdb_group_recording "
        "(sendungen_id,periodical_recording_id)",
        "create index if not exists idx_pdb_podcast_folgen_url on pdb_podcast_folgen "
        "(enclosure_url)",
        // The files of a recording, looked up whenever it is loaded, recorded or deleted.
        "create index if not exists idx_rel_sendungen_dateien_sendung on rel_sendungen_dateien "
        "(sendungen_id)",
        // The station lists: a channel's genres (relevance of a search, genre names), the channels
        // of a genre or a language (filter rows) and the channels changed last.
        "create index if not exists idx_relation_channel_genre_channel on relation_channel_genre "
        "(channel_id,genre_id)",
        "create index if not exists idx_relation_channel_genre_genre on relation_channel_genre "
        "(genre_id,channel_id)",
        "create index if not exists idx_relation_channel_sprachen_language on "
        "relation_channel_sprachen (sprachen_id,channel_id)",
        "create index if not exists idx_rdb_channels_changetime on rdb_channels (changetime)",
        // A searched list reads the channels and their stations from the indexes alone.
        "create index if not exists idx_rdb_channels_station on rdb_channels (id,station_id)",
        // The recording control asks every few seconds for broadcasts of a status (running,
        // planned) other than one; the index answers it without reading the table.
        "create index if not exists idx_pdb_sendungen_status on pdb_sendungen (status,id)",
    };
    // Each write that touches indexed columns updates these indexes too, so a further one speeds
    // up a lookup at the cost of slower inserts; pdb_sendungen and rdb_channels already carry two
    // each.
    return statements;
}
