<?xml version="1.0" encoding="UTF-8"?>
<!-- The part of one calculation module, from that module's project data tree:
     delvaris/project with its details ("project/mtype", "project/title",
     "system/...", "messages/flags1" and "flags2", UF drawing values of
     class "uf") and, for reverse osmosis, passes/pass with stages/stage (a
     closed-circuit pass also with its cycle stages, ids from 101 on);
     pass details of class "diagram" are the pass diagram's parameters,
     those of class "overview" the overview diagram's.
     Pages (parameter pagelist): 1 design, 2 stages, 4 notes, 8 appendix. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="report_common.xsl"/>
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:variable name="project" select="/*/project[1]"/>
  <xsl:variable name="details" select="$project/details/detail"/>
  <!-- The part's own details, those its pages are headed and noted by,
       taken in one look at each detail: a part may hold any number of
       others, and each look among all of them costs their number. -->
  <xsl:variable name="own" select="$details[@class = 'project' or @class = 'messages']"/>
  <xsl:variable name="mtype" select="string($own[@class = 'project' and @name = 'mtype']/@value)"/>
  <!-- The part's title: the one its tree gives ("project/title"), else the
       name of its kind of module, so that its pages are headed by what
       they show (a module's own tree, as its project writes it, need not
       carry a title); that name is the report's own, in the printout
       language. -->
  <xsl:variable name="given-title" select="string($own[@class = 'project' and @name = 'title']/@value)"/>
  <xsl:variable name="kind-title">
    <xsl:choose>
      <xsl:when test="$mtype = 'IX'">Ion exchange</xsl:when>
      <xsl:when test="$mtype = 'RO'">Reverse osmosis</xsl:when>
      <xsl:when test="$mtype = 'ROCC'">Closed-circuit RO</xsl:when>
      <xsl:when test="$mtype = 'UF'">Ultrafiltration</xsl:when>
      <xsl:when test="normalize-space($mtype) != ''"><xsl:value-of select="$mtype"/></xsl:when>
      <xsl:otherwise>Calculation module</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- A title that is the name of the module's kind is that name, in the
       printout language like it. -->
  <xsl:variable name="named" select="normalize-space($given-title) != '' and $given-title != $kind-title"/>
  <xsl:variable name="title">
    <xsl:choose>
      <xsl:when test="$named"><xsl:value-of select="$given-title"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$kind-title"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- The heading of one of the part's sections (design, stages, notes,
       all values), as the parameters of the heading template: a part of
       its own title is headed by that title followed by the word in the
       printout language; the name of a module's kind and the word are one
       text of the catalogue. The same words head each page the section
       goes on to ("sectionhead"). -->
  <xsl:template name="section-heading">
    <xsl:param name="word"/>
    <xsl:choose>
      <xsl:when test="$named">
        <xsl:call-template name="heading">
          <xsl:with-param name="text" select="$word"/>
          <xsl:with-param name="part" select="$title"/>
        </xsl:call-template>
        <sectionhead><xsl:value-of select="concat($title, ': ')"/><msg><xsl:value-of select="$word"/></msg></sectionhead>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="heading">
          <xsl:with-param name="text" select="concat($title, ': ', $word)"/>
        </xsl:call-template>
        <sectionhead><msg><xsl:value-of select="concat($title, ': ', $word)"/></msg></sectionhead>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:variable name="ro" select="boolean($project/passes/pass)"/>
  <!-- The report pipeline hands this stylesheet only the project's details
       its pages can print: those the appendix lists and, after them, those
       the other pages print; it counts what it left out in the project's
       "unprinted" (@details). Data not handed over by the pipeline has
       none: the count is 0. -->
  <xsl:variable name="unprinted" select="$project/unprinted"/>

  <xsl:template match="/">
    <!-- The pipeline chose what to hand over by these bounds: other bounds
         here would print what it left out as missing. -->
    <xsl:if test="$unprinted and string($unprinted/@within) != concat($appendix-rows, ' ', $system-pages * $rows-a-page)">
      <xsl:message terminate="yes">The report pipeline chose the project data for other bounds than these pages'.</xsl:message>
    </xsl:if>
    <report>
      <projecttype><xsl:value-of select="$mtype"/></projecttype>
      <projecttitle>
        <xsl:choose>
          <xsl:when test="$named"><xsl:value-of select="$title"/></xsl:when>
          <xsl:otherwise><msg><xsl:value-of select="$title"/></msg></xsl:otherwise>
        </xsl:choose>
      </projecttitle>
      <xsl:variable name="design">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="1"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$design = 'true'"><xsl:call-template name="design-page"/></xsl:if>
      <xsl:variable name="stages">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="2"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$stages = 'true' and $ro"><xsl:call-template name="stage-page"/></xsl:if>
      <xsl:variable name="notes">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="4"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$notes = 'true'"><xsl:call-template name="notes-page"/></xsl:if>
      <xsl:variable name="appendix">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="8"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$appendix = 'true'">
        <xsl:call-template name="detail-appendix">
          <xsl:with-param name="root" select="$project"/>
          <xsl:with-param name="title" select="concat($title, ': all values')"/>
          <xsl:with-param name="unlisted" select="sum($unprinted/@details)"/>
          <xsl:with-param name="word" select="'all values'"/>
          <xsl:with-param name="part" select="substring($title, 1, string-length($title) * $named)"/>
        </xsl:call-template>
      </xsl:if>
    </report>
  </xsl:template>

  <!-- Design: the system values and, below them, the drawings of the
       part's own kind: for reverse osmosis the overview and one drawing
       per pass, for ultrafiltration its three pictures; other parts have
       none.

       The drawings flow below the table whatever its length. A diagram
       without "y" stands at the current y and leaves the position at its
       top, with the height of the last cell that of the tallest drawing
       standing there: the next drawing of a row stands beside it, and an
       "ln" without height moves below the row. A drawing that does not fit
       above the page's bottom margin begins the next page. A row of
       drawings is written as:
         <cell width="0" height="{label + drawing}"/>  asks for the room of
                                 the whole row (a new page when it is not
                                 there), so that the labels go with their
                                 drawings; it draws nothing
         <ln height="0"/>        back to the left margin, the y kept
         label cells, then <ln height="6"/>
         the drawings, each with "x" and without "y"
         <ln/>                   below the row
       The heights are those the drawings take at their widths: an RO pass
       460 x 180 at 135 (the overview, 540 x 200 at 135, is lower), a UF
       picture 640 x 360 at 88. -->
  <xsl:variable name="label-height" select="6"/>
  <!-- Rows alone do not bound what the design page prints: a system value
       may be a text that fills a page, and a project may hold any number
       of passes. So the table of system values and the drawings each print
       over at most these many pages, then a line says that the rest is
       left out. A module's system values fill a page, with a remark of
       4,000 characters (some three pages in the value's column) four; the
       drawings, four to a page, of four passes take two pages. -->
  <xsl:variable name="system-pages" select="20"/>
  <xsl:variable name="drawing-pages" select="10"/>
  <xsl:variable name="pass-height" select="135 * 180 div 460"/>
  <xsl:variable name="picture-height" select="88 * 360 div 640"/>
  <!-- What a bound's pages can show is all that is made of its rows: rows
       after those are never printed, yet formatting each of them would
       cost the stylesheet as much as printing it. A page is 210 mm high
       (its body less: from 30 mm to 5 mm above its foot), and a row of a
       table in 9-point type is at least a line of that type high, 9 pt =
       3.175 mm, so a page shows fewer than 210 div 3.175 = 67 such rows; a
       bound of n pages reaches from a point of a page to the same point n
       pages on, n page bodies. Made 70 a page, the rows made always take
       more room than the bound gives: the walk stops at the bound first,
       and its leftout line says what is not printed, as it would for all
       the rows. -->
  <xsl:variable name="rows-a-page" select="70"/>
  <!-- A row of pass drawings is at least its drawings high (52.2 mm), so a
       page shows fewer than five rows of two drawings: rows beyond five a
       page (and a page more for where the section begins) are never
       printed. -->
  <xsl:variable name="drawing-rows" select="5 * ($drawing-pages + 1)"/>

  <xsl:template name="design-page">
    <page/>
    <setxy x="10" y="33"/>
    <xsl:call-template name="section-heading">
      <xsl:with-param name="word" select="'design'"/>
    </xsl:call-template>
    <bound pages="{$system-pages}">
      <xsl:call-template name="detail-table">
        <xsl:with-param name="details"
                        select="$details[@class = 'system'][position() &lt;= $system-pages * $rows-a-page]"/>
        <xsl:with-param name="width" select="120"/>
      </xsl:call-template>
      <leftout>
        <xsl:call-template name="left-out">
          <xsl:with-param name="text"
                          select="concat('The rest of the system values is not printed: it would take more than ',
                                         $system-pages, ' pages.')"/>
          <xsl:with-param name="width" select="120"/>
        </xsl:call-template>
      </leftout>
    </bound>
    <xsl:choose>
      <xsl:when test="$ro">
        <bound pages="{$drawing-pages}">
          <!-- Two drawings a row: the overview and pass 1, then the other
               passes two by two. -->
          <xsl:variable name="passes" select="$project/passes/pass"/>
          <xsl:call-template name="drawing-row-room">
            <xsl:with-param name="height" select="$label-height + $pass-height"/>
          </xsl:call-template>
          <!-- The overview draws passes 1 and 2 alone: where there are more,
               its label says so. -->
          <cell width="140" height="5">
            <xsl:if test="count($passes) &gt; 2">
              <msg>Overview of passes 1 and 2 of</msg><xsl:value-of select="concat(' ', count($passes))"/>
            </xsl:if>
          </cell>
          <cell width="135" height="5"><msg>Pass 1</msg></cell>
          <ln height="{$label-height}"/>
          <!-- The overview draws passes 1 and 2, each from the last value of
               each name it reads, and takes the pass count from the last
               value so named of any pass that is a whole number (an
               optional sign and digits, within 32 bits): it is given those
               alone. -->
          <diagram type="overview" x="10" width="135">
            <parameter name="pass.count" value="{count($passes)}"/>
            <xsl:for-each select="$passes[position() &lt;= 2]">
              <xsl:variable name="pass" select="position()"/>
              <xsl:variable name="read"
                            select="details/detail[@class = 'overview' and contains(
                                    ' permeate.blending permeate.recirculation concentrate.recirculation concentrate.recirculation.local interpass.recirculation partial split.partial adjust.ph chemical ',
                                    concat(' ', @name, ' '))]"/>
              <xsl:for-each select="$read[@name = 'permeate.blending'][last()]
                                    | $read[@name = 'permeate.recirculation'][last()]
                                    | $read[@name = 'concentrate.recirculation'][last()]
                                    | $read[@name = 'concentrate.recirculation.local'][last()]
                                    | $read[@name = 'interpass.recirculation'][last()]
                                    | $read[@name = 'partial'][last()] | $read[@name = 'split.partial'][last()]
                                    | $read[@name = 'adjust.ph'][last()] | $read[@name = 'chemical'][last()]">
                <parameter name="{@name}" value="{@value}" pass="{$pass}"/>
              </xsl:for-each>
            </xsl:for-each>
            <xsl:for-each select="($passes/details/detail[@class = 'overview' and @name = 'pass.count']
                                  [translate(substring(@value, 1 + (starts-with(@value, '+') or starts-with(@value, '-'))),
                                             '0123456789', '') = ''
                                   and substring(@value, 1 + (starts-with(@value, '+') or starts-with(@value, '-'))) != ''
                                   and substring(@value, 1 + (starts-with(@value, '+') or starts-with(@value, '-')))
                                       &lt;= 2147483647 + starts-with(@value, '-')])[last()]">
              <parameter name="{@name}" value="{@value}" pass="{count(../../preceding-sibling::pass) + 1}"/>
            </xsl:for-each>
          </diagram>
          <xsl:apply-templates select="$passes[1]" mode="pass-diagram">
            <xsl:with-param name="x" select="150"/>
          </xsl:apply-templates>
          <ln/>
          <!-- A row is begun at its even pass and ended at the odd one after
               it (or at once where there is none), so that no pass is looked
               for among all of them: libxml2 copies a node-set variable each
               time it is named. -->
          <xsl:variable name="pass-count" select="count($passes)"/>
          <xsl:for-each select="$passes[position() &lt;= 2 * $drawing-rows]">
            <xsl:variable name="number" select="position()"/>
            <xsl:choose>
              <xsl:when test="$number mod 2 = 0">
                <xsl:call-template name="drawing-row-room">
                  <xsl:with-param name="height" select="$label-height + $pass-height"/>
                </xsl:call-template>
                <!-- The word in the printout language, its number beside it. -->
                <cell width="140" height="5"><msg>Pass</msg><xsl:value-of select="concat(' ', $number)"/></cell>
                <xsl:if test="$number &lt; $pass-count">
                  <cell width="135" height="5"><msg>Pass</msg><xsl:value-of select="concat(' ', $number + 1)"/></cell>
                </xsl:if>
                <ln height="{$label-height}"/>
                <xsl:apply-templates select="." mode="pass-diagram">
                  <xsl:with-param name="x" select="10"/>
                </xsl:apply-templates>
                <xsl:if test="$number = $pass-count"><ln/></xsl:if>
              </xsl:when>
              <xsl:when test="$number &gt; 1">
                <xsl:apply-templates select="." mode="pass-diagram">
                  <xsl:with-param name="x" select="150"/>
                </xsl:apply-templates>
                <ln/>
              </xsl:when>
            </xsl:choose>
          </xsl:for-each>
          <leftout>
            <xsl:call-template name="left-out">
              <xsl:with-param name="text"
                              select="concat('The rest of the pass drawings is not printed: it would take more than ',
                                             $drawing-pages, ' pages.')"/>
            </xsl:call-template>
          </leftout>
        </bound>
      </xsl:when>
      <xsl:when test="$mtype = 'UF'">
        <!-- A picture reads the last value of each name it draws and no
             other: it is given those alone (a project may hold any number
             of values, each formatted here). The values of those names are
             taken in one look at each value, so that each name's last is
             looked for among them alone. -->
        <xsl:variable name="uf"
                      select="$details[@class = 'uf' and contains(
                              ' feed bw treated airscour acid acidtank acidflow base basetank baseflow chlorite chloritetank chloriteflow ',
                              concat(' ', @name, ' '))]"/>
        <xsl:call-template name="drawing-row-room">
          <xsl:with-param name="height" select="$label-height + $picture-height"/>
        </xsl:call-template>
        <cell width="93" height="5"><msg>Filtration</msg></cell>
        <cell width="93" height="5"><msg>Backwash</msg></cell>
        <cell width="88" height="5"><msg>Plant overview</msg></cell>
        <ln height="{$label-height}"/>
        <xsl:variable name="feed" select="$uf[@name = 'feed'][last()]"/>
        <diagram type="uf_design" x="10" width="88">
          <xsl:apply-templates select="$feed" mode="parameter"/>
        </diagram>
        <diagram type="uf_backwash" x="103" width="88">
          <xsl:apply-templates select="$uf[@name = 'bw'][last()]" mode="parameter"/>
        </diagram>
        <xsl:variable name="seawater"
                      select="$details[@class = 'system' and @name = 'seawater']/@value = 'true'"/>
        <xsl:variable name="overview"
                      select="$feed | $uf[@name = 'treated'][last()] | $uf[@name = 'airscour'][last()]
                              | $uf[@name = 'chlorite'][last()] | $uf[@name = 'chloritetank'][last()]
                              | $uf[@name = 'chloriteflow'][last()]"/>
        <diagram x="196" width="88">
          <xsl:attribute name="type">
            <xsl:choose>
              <xsl:when test="$seawater">uf_overview_seawater</xsl:when>
              <xsl:otherwise>uf_overview</xsl:otherwise>
            </xsl:choose>
          </xsl:attribute>
          <xsl:choose>
            <xsl:when test="$seawater"><xsl:apply-templates select="$overview" mode="parameter"/></xsl:when>
            <xsl:otherwise>
              <xsl:apply-templates mode="parameter"
                                   select="$overview | $uf[@name = 'acid'][last()] | $uf[@name = 'acidtank'][last()]
                                           | $uf[@name = 'acidflow'][last()] | $uf[@name = 'base'][last()]
                                           | $uf[@name = 'basetank'][last()] | $uf[@name = 'baseflow'][last()]"/>
            </xsl:otherwise>
          </xsl:choose>
        </diagram>
        <ln/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- Asks for the room of a row of drawings with their labels at the
       current y (a new page when it is not there) and returns to the left
       margin there. A cell's height is a whole number: rounded up. -->
  <xsl:template name="drawing-row-room">
    <xsl:param name="height"/>
    <cell width="0" height="{ceiling($height)}"/>
    <ln height="0"/>
  </xsl:template>

  <!-- The drawing of the pass that is the current node, at x, standing at
       the current y: its stages, not its cycle stages (a closed-circuit
       pass, one with "pass/ccd.cycle.count.rounded", numbers them from 101),
       and its diagram values. -->
  <xsl:template match="pass" mode="pass-diagram">
    <xsl:param name="x"/>
    <xsl:variable name="closed"
                  select="boolean(details/detail[@class = 'pass' and @name = 'ccd.cycle.count.rounded'])"/>
    <!-- The drawing reads the last value of each of these names and no
         other (a value named "stage.count" stands for the count): it is
         given those alone. -->
    <xsl:variable name="read"
                  select="details/detail[@class = 'diagram' and contains(
                          ' stage.count throttling.perm throttling.stages blending.perm recirculation.perm recirculation.conc recirculation.conc.local recirculation.interpass partial split.partial erd.type erd.bp.stage booster booster.stage booster2 booster2.stage diagram.mode ',
                          concat(' ', @name, ' '))]"/>
    <xsl:variable name="stage-count" select="count(stages/stage[not($closed and @id &gt; 100)])"/>
    <!-- A value named "stage.count" stands for the count only where it is a
         number from 0 to the stages the pass has: a drawing never shows a
         stage the pass does not have, and a count that is negative or no
         number at all says nothing, so that the pass's own stages are drawn. -->
    <diagram type="pass" x="{$x}" width="135">
      <parameter name="stage.count" value="{$stage-count}"/>
      <xsl:for-each select="$read[@name = 'stage.count'][last()][number(@value) &gt;= 0 and number(@value) &lt;= $stage-count]
                            | $read[@name = 'throttling.perm'][last()]
                            | $read[@name = 'throttling.stages'][last()] | $read[@name = 'blending.perm'][last()]
                            | $read[@name = 'recirculation.perm'][last()] | $read[@name = 'recirculation.conc'][last()]
                            | $read[@name = 'recirculation.conc.local'][last()]
                            | $read[@name = 'recirculation.interpass'][last()] | $read[@name = 'partial'][last()]
                            | $read[@name = 'split.partial'][last()] | $read[@name = 'erd.type'][last()]
                            | $read[@name = 'erd.bp.stage'][last()] | $read[@name = 'booster'][last()]
                            | $read[@name = 'booster.stage'][last()] | $read[@name = 'booster2'][last()]
                            | $read[@name = 'booster2.stage'][last()] | $read[@name = 'diagram.mode'][last()]">
        <parameter name="{@name}" value="{@value}"/>
      </xsl:for-each>
    </diagram>
  </xsl:template>

  <!-- A UF drawing value: number and unit in the unit system, as the
       tables print them but with the digits a drawing has room for; texts
       as they are. -->
  <xsl:template match="detail" mode="parameter">
    <xsl:choose>
      <xsl:when test="@type = 'double' or @type = 'long'">
        <parameter name="{@name}">
          <xsl:attribute name="value">
            <xsl:call-template name="detail-number">
              <xsl:with-param name="form" select="'figure'"/>
            </xsl:call-template>
          </xsl:attribute>
          <xsl:attribute name="unit">
            <xsl:call-template name="unit-label"><xsl:with-param name="unit" select="string(@unit)"/></xsl:call-template>
          </xsl:attribute>
        </parameter>
      </xsl:when>
      <xsl:otherwise><parameter name="{@name}" value="{@value}"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Stages: one table per pass of its stages, one row per stage, and for a
       closed-circuit pass (one with "pass/ccd.cycle.count.rounded") one more
       of its cycle stages (ids from 101 on), whose values are of another
       kind. A table's headings are the details its stages carry, each class
       and name once, in the order of their marks (the report pipeline
       numbers them as an engineer reads a stage: counts, flows, pressures
       and recoveries, then analyses by ion with feed, permeate and
       concentrate side by side), else as they first appear; a stage's value stands
       under the heading of its own detail, and a stage without that detail
       leaves the cell empty. The report pipeline marks the details that
       open a heading (heading="n": the first of each class and name among
       a pass's stages of one kind, n its place among them) in one walk of
       the tree, and says so on each pass it marked (headings="marked").
       Data not made by it carries no marks: there the first of each is
       found with the key of a pass's stage details by whether their stage's
       id is above 100, class and name (a pass that is not closed-circuit
       asks for both), which asks for the whole group for each detail
       (12,000 stages took about a minute). The key "stage-cell" finds a
       stage's details by class and name (the class's length keeps "a b" +
       "c" apart from "a" + "b c").

       libxslt builds every key of the stylesheet when the first is asked
       for, marked data or not, and adds each node to its group after
       looking through the group for it. So the keys hold only the details
       of the passes the tables read (a project's passes); the key of
       unmarked data leaves out the passes said to be marked (a pass of
       64,000 stages of one detail cost a second more, four times that for
       twice as many) and does not ask whether a pass is closed-circuit
       (asked for each stage detail, the pass's details cost their number
       each time: a pass of 8,000 details and 8,000 stages took a minute).

       A table of more headings than a page's width holds with a value and
       its unit whole in each column is printed in bands of at most
       $band-columns value columns, one under the other, each repeating the
       column of stages. The key "stage-band" finds a band's marked headings
       by their pass, whether their stage's id is above 100 and their place
       (it divides by $band-columns: a key may not name a variable), so that
       a band costs its own headings, not all of them; unmarked data's bands
       are taken by position from all its headings, each band. -->
  <xsl:variable name="band-columns" select="7"/>
  <!-- Rows alone do not bound what the stage tables print either: a
       stage's value may be a text that fills a page. So the tables print
       over at most this many pages, then a line says that the rest is left
       out. Four passes of three stages, or a stage's analysis in bands of
       columns, take a page or two. -->
  <xsl:variable name="stage-pages" select="30"/>
  <!-- The keys index only the details the tables can print. libxslt
       indexes every node a key's pattern matches, some 10 us a stage
       detail, and a group of one stage's details of one class and name in
       the square of its size, while the tables print at most
       $stage-pages * $rows-a-page = 2100 rows, the passes one after the
       other: 800 passes of 50 stages took 4.7 s of the step's 7.4 s
       indexing all of them, though the rows reach 11 passes; a stage of
       100,000 details of one name beyond the rows took 6 s. The report
       pipeline marks each pass and stage with the least row of the tables
       its own row can take (row="n", counted from the project's first
       pass: a table takes at least its gap, its row of headings and a row
       of each of its stages, a closed-circuit pass's cycles' table comes
       after its ordinary one). A stage whose row lies beyond the rows is
       never shown: its details are not indexed, nor are the headings of a
       pass whose heading lies beyond them, nor a heading past the first
       $band-columns * 2100 div 2 = 7350 of a table (a band takes its row
       of headings and one of at least one stage). The band key indexes
       the marks themselves, so that finding them asks no detail whether it
       has one. A cell shows the first of its stage's details of its class
       and name: the pipeline marks the others (repeated="true", a stage
       of 100,000 details of one name took 5.6 s in the first pass), and the
       cell key leaves them out.
       Unmarked data and a project after the first (never printed) are as
       before. A key may not name a variable: the numbers stand here as
       they are, and the stage page stops should its bound be changed
       without them. -->
  <xsl:key name="stage-heading" match="/*/project[1]/passes/pass[not(@headings)]/stages/stage/details/detail"
           use="concat(generate-id(../../../..), ' ', ../../@id &gt; 100, ' ', string-length(@class), ' ', @class, ' ',
                       @name)"/>
  <xsl:key name="stage-cell"
           match="/*/project[1]/passes/pass[not(@row &gt; 2100)]/stages/stage[not(@row &gt; 2100)]/details/detail[not(@repeated)]"
           use="concat(generate-id(../..), ' ', string-length(@class), ' ', @class, ' ', @name)"/>
  <xsl:key name="stage-band"
           match="/*/project[1]/passes/pass[not(@row &gt; 2100)]/stages/stage/details/detail/@heading[. &lt;= 7350]"
           use="concat(generate-id(../../../../..), ' ', ../../../@id &gt; 100, ' ', floor((. - 1) div 7))"/>

  <xsl:template name="stage-page">
    <page/>
    <setxy x="10" y="33"/>
    <xsl:call-template name="section-heading">
      <xsl:with-param name="word" select="'stages'"/>
    </xsl:call-template>
    <xsl:if test="$stage-pages * $rows-a-page != 2100 or $band-columns != 7">
      <xsl:message terminate="yes">The stage keys' bounds are not those of the stage tables.</xsl:message>
    </xsl:if>
    <bound pages="{$stage-pages}">
      <xsl:apply-templates select="($project/passes/pass)[1]" mode="stage-tables">
        <xsl:with-param name="number" select="1"/>
        <xsl:with-param name="rows" select="$stage-pages * $rows-a-page"/>
      </xsl:apply-templates>
      <leftout>
        <xsl:call-template name="left-out">
          <xsl:with-param name="text"
                          select="concat('The rest of the stage tables is not printed: it would take more than ',
                                         $stage-pages, ' pages.')"/>
        </xsl:call-template>
      </leftout>
    </bound>
  </xsl:template>

  <!-- The tables of the pass that is the current node, its number given,
       then those of the passes after it: its ordinary stages' table (with
       the pass's heading) or, for cycles true, its cycle stages' table,
       within the rows the bound's pages can still show (rows-a-page: the
       rows of a table, each at least a line of 9-point type, and the gap
       of 4 mm below a table, counted as one such row; what a table takes
       besides, the pass's heading and the gaps between bands, is not
       counted, so that the rows made always reach beyond the bound).
       Passes are taken one after the other, each with what its
       predecessors left: a pass takes at least two rows, so that no more
       passes are nested than the bound's rows allow for, however many the
       project holds. -->
  <xsl:template match="pass" mode="stage-tables">
    <xsl:param name="number"/>
    <xsl:param name="rows"/>
    <xsl:param name="cycles" select="false()"/>
    <xsl:variable name="closed"
                  select="boolean(details/detail[@class = 'pass' and @name = 'ccd.cycle.count.rounded'])"/>
    <xsl:variable name="stages"
                  select="stages/stage[not($closed) or ($cycles and @id &gt; 100) or (not($cycles) and not(@id &gt; 100))]"/>
    <xsl:if test="not($cycles)">
      <xsl:call-template name="heading">
        <xsl:with-param name="text" select="'Pass'"/>
        <xsl:with-param name="number" select="$number"/>
        <xsl:with-param name="level" select="1"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:if test="not($cycles) or $stages">
      <!-- (A pass's cycles table is asked for only where it has stages.) -->
      <xsl:call-template name="stage-table">
        <xsl:with-param name="pass" select="$number"/>
        <xsl:with-param name="stages" select="$stages"/>
        <xsl:with-param name="cycles" select="$cycles"/>
        <xsl:with-param name="closed" select="$closed"/>
        <xsl:with-param name="rows" select="$rows - 1"/>
      </xsl:call-template>
    </xsl:if>
    <!-- The rows the table took: the gap below it, and in each of its
         bands a row of headings and one of each stage. The bands are
         counted by the marked headings (the report pipeline marks them);
         in data without marks by the first band alone, fewer than it
         takes. -->
    <xsl:variable name="used">
      <xsl:choose>
        <xsl:when test="$cycles and not($stages)">0</xsl:when>
        <xsl:otherwise>
          <xsl:variable name="count" select="count($stages)"/>
          <xsl:variable name="most" select="4 * (count($stages/details/detail) + $count) div $count"/>
          <xsl:variable name="marked" select="count($stages/details/detail/@heading)"/>
          <!-- As the table takes them: those within $most (none where
               there are no stages). -->
          <xsl:variable name="shown">
            <xsl:choose>
              <xsl:when test="$marked &lt;= $most"><xsl:value-of select="$marked"/></xsl:when>
              <xsl:when test="$marked &gt; $most"><xsl:value-of select="floor($most)"/></xsl:when>
              <xsl:otherwise>0</xsl:otherwise>
            </xsl:choose>
          </xsl:variable>
          <xsl:value-of select="1 + (ceiling($shown div $band-columns) + ($shown = 0)) * ($count + 1)"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:if test="$rows - $used &gt; 0">
      <xsl:choose>
        <xsl:when test="not($cycles) and $closed and stages/stage[@id &gt; 100]">
          <xsl:apply-templates select="." mode="stage-tables">
            <xsl:with-param name="number" select="$number"/>
            <xsl:with-param name="rows" select="$rows - $used"/>
            <xsl:with-param name="cycles" select="true()"/>
          </xsl:apply-templates>
        </xsl:when>
        <xsl:otherwise>
          <xsl:variable name="next" select="following-sibling::pass[1]"/>
          <xsl:apply-templates select="$next | ../following-sibling::passes[not($next)][pass][1]/pass[1]"
                               mode="stage-tables">
            <xsl:with-param name="number" select="$number + 1"/>
            <xsl:with-param name="rows" select="$rows - $used"/>
          </xsl:apply-templates>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:template>

  <!-- The table of the stages given, of the pass that is the current node:
       its ordinary stages, or its cycle stages, as far as the rows given
       (rows-a-page) reach. -->
  <xsl:template name="stage-table">
    <xsl:param name="pass"/>
    <xsl:param name="stages"/>
    <xsl:param name="cycles"/>
    <xsl:param name="closed"/>
    <xsl:param name="rows"/>
    <xsl:variable name="band-rows" select="count($stages) + 1"/>
    <!-- The marks themselves, not their details: of marked headings the
         table takes only their count and places (a band's are found with
         its key), and a step to an attribute asks no predicate of each
         detail. Unmarked data's headings are the details. -->
    <xsl:variable name="marked" select="$stages/details/detail/@heading"/>
    <!-- Taken once: a node-set variable is copied each time it is named,
         in a predicate for each node the predicate is asked of, in the
         loop of bands below for each band (a stage of 64,000 headings took
         about a minute). -->
    <xsl:variable name="unmarked" select="not($marked)"/>
    <xsl:variable name="passId" select="generate-id()"/>
    <xsl:variable name="named"
                  select="$marked | $stages[$unmarked]/details/detail[generate-id() = generate-id(
                          (key('stage-heading', concat($passId, ' ', $cycles, ' ', string-length(@class), ' ', @class,
                                                       ' ', @name))[1]
                           | key('stage-heading', concat($passId, ' ', $cycles or not($closed), ' ',
                                                         string-length(@class), ' ', @class, ' ', @name))[1])[1])]"/>
    <!-- Of these, the first that keep the table within four value cells for
         each of its stages and their details, so that a report costs in
         proportion to its project whatever details its stages carry (the
         appendix lists them all). Stages that carry the same details, as
         stages of one kind do, show all of them. -->
    <xsl:variable name="most" select="4 * (count($stages/details/detail) + count($stages)) div count($stages)"/>
    <xsl:variable name="headings"
                  select="$named[($unmarked and position() &lt;= $most) or (not($unmarked) and . &lt;= $most)]"/>
    <xsl:variable name="banded" select="count($headings) &gt; $band-columns"/>
    <!-- Stages without details: their column alone. -->
    <xsl:if test="not($headings)">
      <xsl:call-template name="stage-band">
        <xsl:with-param name="pass" select="$pass"/>
        <xsl:with-param name="stages" select="$stages[position() &lt; $rows]"/>
        <xsl:with-param name="cycles" select="$cycles"/>
        <xsl:with-param name="banded" select="false()"/>
        <xsl:with-param name="headings" select="/.."/>
      </xsl:call-template>
    </xsl:if>
    <!-- A band of each run of $band-columns headings, from its first. -->
    <xsl:for-each select="$headings[position() mod $band-columns = 1][(position() - 1) * $band-rows &lt; $rows]">
      <xsl:variable name="band" select="position() - 1"/>
      <!-- The band's stages as far as its rows reach: its row of headings
           first. -->
      <xsl:variable name="shown" select="$rows - $band * $band-rows - 1"/>
      <xsl:if test="$band &gt; 0"><ln height="2"/></xsl:if>
      <xsl:choose>
        <xsl:when test="not($unmarked)">
          <!-- In a pass that is not closed-circuit a table's stages are
               all its stages, whatever their ids: both keys. -->
          <xsl:call-template name="stage-band">
            <xsl:with-param name="pass" select="$pass"/>
            <xsl:with-param name="stages" select="$stages[position() &lt;= $shown]"/>
            <xsl:with-param name="cycles" select="$cycles"/>
            <xsl:with-param name="banded" select="$banded"/>
            <xsl:with-param name="headings"
                            select="(key('stage-band', concat($passId, ' ', $cycles, ' ', $band))
                                    | key('stage-band', concat($passId, ' ', $cycles or not($closed), ' ', $band)))
                                    [. &lt;= $most]/.."/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="stage-band">
            <xsl:with-param name="pass" select="$pass"/>
            <xsl:with-param name="stages" select="$stages[position() &lt;= $shown]"/>
            <xsl:with-param name="cycles" select="$cycles"/>
            <xsl:with-param name="banded" select="$banded"/>
            <xsl:with-param name="headings"
                            select="$headings[position() &gt; $band * $band-columns
                                    and position() &lt;= ($band + 1) * $band-columns]"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:for-each>
    <!-- What the table leaves out, said. -->
    <xsl:variable name="dropped" select="count($named) - count($headings)"/>
    <xsl:if test="$dropped &gt; 0">
      <xmlcell width="277">
        <font size="9"><xsl:value-of select="concat($dropped, ' ')"/><msg>more columns are not printed.</msg></font>
      </xmlcell>
    </xsl:if>
    <ln height="4"/>
  </xsl:template>

  <!-- One band of a stage table: the column of stages, then the headings
       given. A table of one band shares the page's width out among its
       columns; the bands of a wider one give every value column the same
       width, so that the columns of the bands stand under each other. -->
  <xsl:template name="stage-band">
    <xsl:param name="pass"/>
    <xsl:param name="stages"/>
    <xsl:param name="cycles"/>
    <xsl:param name="banded"/>
    <xsl:param name="headings"/>
    <xsl:variable name="width">
      <xsl:if test="$banded"><xsl:value-of select="concat(84 div $band-columns, '%')"/></xsl:if>
    </xsl:variable>
    <xmlcell width="277">
      <font size="9">
      <table border="1">
        <tr>
          <th width="16%">
            <xsl:choose>
              <xsl:when test="$cycles"><msg>Cycle</msg></xsl:when>
              <xsl:otherwise><msg>Stage</msg></xsl:otherwise>
            </xsl:choose>
          </th>
          <xsl:for-each select="$headings">
            <!-- By their marks' order (unmarked data keeps its own). -->
            <xsl:sort select="@heading" data-type="number"/>
            <th align="right">
              <xsl:if test="$banded"><xsl:attribute name="width"><xsl:value-of select="$width"/></xsl:attribute></xsl:if>
              <xsl:call-template name="label-words"/>
              <!-- A detail of another class than the table's kind says so. -->
              <xsl:if test="@class != substring('stagecycle', 1 + 5 * $cycles, 5)">
                <xsl:value-of select="concat(' (', @class, ')')"/>
              </xsl:if>
            </th>
          </xsl:for-each>
        </tr>
        <xsl:for-each select="$stages">
          <xsl:variable name="stageId" select="generate-id()"/>
          <tr>
            <td width="16%">
              <xsl:choose>
                <xsl:when test="$cycles"><xsl:value-of select="concat($pass, '.', @id - 100)"/></xsl:when>
                <xsl:otherwise><xsl:value-of select="concat($pass, '.', position())"/></xsl:otherwise>
              </xsl:choose>
            </td>
            <xsl:for-each select="$headings">
              <xsl:sort select="@heading" data-type="number"/>
              <td align="right">
                <xsl:if test="$banded"><xsl:attribute name="width"><xsl:value-of select="$width"/></xsl:attribute></xsl:if>
                <xsl:for-each select="key('stage-cell', concat($stageId, ' ', string-length(@class), ' ', @class, ' ', @name))[1]">
                  <xsl:call-template name="detail-value"/>
                </xsl:for-each>
              </td>
            </xsl:for-each>
          </tr>
        </xsl:for-each>
      </table>
      </font>
    </xmlcell>
  </xsl:template>

  <!-- Notes: the module's messages, switched on by its two flag words. -->
  <xsl:template name="notes-page">
    <page/>
    <setxy x="10" y="33"/>
    <xsl:call-template name="section-heading">
      <xsl:with-param name="word" select="'notes'"/>
    </xsl:call-template>
    <!-- Which notes the flags switch on only the module's message catalogue
         knows, and a module type may have none: the report, which reads it,
         prints the first sentence above the notes it lists, the second
         where it lists none, and the third where the module type has no
         catalogue, whose notes it cannot know. -->
    <xsl:variable name="flags1" select="$own[@class = 'messages' and @name = 'flags1']/@value"/>
    <xsl:variable name="flags2" select="$own[@class = 'messages' and @name = 'flags2']/@value"/>
    <notes mtype="{$mtype}" flags1="{$flags1}" flags2="{$flags2}">
      <some><xmlcell width="270"><msg>The design calculation raised these notes:</msg></xmlcell></some>
      <none><xmlcell width="270"><msg>The design calculation raised no notes.</msg></xmlcell></none>
      <unknown><xmlcell width="270"><msg>The notes of this module cannot be shown: the report has no catalogue of them.</msg></xmlcell></unknown>
    </notes>
  </xsl:template>
</xsl:stylesheet>
