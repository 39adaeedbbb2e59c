-- PostgreSQL-only objects of the configuration database, run after cfg.sql.
-- The file holds one dollar-quoted function: run it as a whole, not split
-- at semicolons.

-- qmsp_GetNextNumber: the number of a type for an agency and server key
-- from CfgNextNumber, as stored; the row then holds its successor (the
-- trailing digits counted up, keeping their width). return_value 0 on
-- success; otherwise nextnumber holds the reason: 1 no row, 2 the number
-- cannot be counted up.
CREATE OR REPLACE FUNCTION qmsp_getnextnumber(
    p_numbertype varchar, p_agency varchar, p_serverkey varchar,
    INOUT nextnumber varchar, OUT return_value integer)
AS $$
#variable_conflict use_column
DECLARE
    v_key varchar;
    v_current varchar;
    v_trimmed varchar;
    v_digits varchar;
    v_counted varchar;
    v_next varchar;
BEGIN
    SELECT n.uniquekey, n.nextnumber INTO v_key, v_current
      FROM cfgnextnumber n
     WHERE n.type = p_numbertype AND n.agency = p_agency
       AND COALESCE(n.serverkey, '') = COALESCE(p_serverkey, '')
     ORDER BY n.uniquekey
     LIMIT 1
       FOR UPDATE;
    IF NOT FOUND THEN
        return_value := 1;
        nextnumber := format('No next number is set up for type %s, agency %s and server key %s.',
                             p_numbertype, p_agency, COALESCE(p_serverkey, ''));
        RETURN;
    END IF;
    v_trimmed := btrim(COALESCE(v_current, '') COLLATE "default");
    v_digits := substring(v_trimmed COLLATE "default" FROM '[0-9]+$');
    IF v_digits IS NOT NULL THEN
        v_counted := (v_digits::numeric + 1)::text;
        v_next := left(v_trimmed, length(v_trimmed) - length(v_digits))
                  || lpad(v_counted, greatest(length(v_digits), length(v_counted)), '0');
    END IF;
    IF v_next IS NULL OR length(v_next) > 15 THEN
        return_value := 2;
        nextnumber := format('The next number ''%s'' cannot be counted up.', COALESCE(v_current, ''));
        RETURN;
    END IF;
    UPDATE cfgnextnumber SET nextnumber = v_next WHERE uniquekey = v_key;
    nextnumber := v_current;
    return_value := 0;
END
$$ LANGUAGE plpgsql
