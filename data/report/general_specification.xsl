<?xml version="1.0" encoding="UTF-8"?>
<!-- The general part of a report: project information and the waters of the
     project, from the general project data tree
     (delvaris/project/details/detail and delvaris/project/liquids/liquid).
     Pages (parameter pagelist, the general part gets -1): 1 project
     information, 8 appendix of every project detail. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="report_common.xsl"/>
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:variable name="project" select="/*/project[1]"/>
  <!-- The first page shows this many waters of this many values each (a
       water analysis has a few dozen), then says how many more there are:
       at most as many rows as a part's appendix. -->
  <xsl:variable name="water-count" select="50"/>
  <xsl:variable name="water-rows" select="200"/>
  <!-- Rows alone do not bound what the waters print: a value may be a text
       that fills a page. So they print over at most this many pages, then
       a line says that the rest is left out. A project has the blend and
       at most three feeds of a few dozen values each: their waters take
       one to four pages, and with a remark of 4,000 characters in each
       (some three pages in the value's column) fourteen.
       The first page's 50 waters of 200 short rows would take some 250. -->
  <xsl:variable name="water-pages" select="30"/>
  <!-- The rows the waters' tables make in all: more than their pages can
       ever show, so that the page bound is always reached first and says
       what it left out. A row is at least one line of the tables' 9 pt
       font (3.2 mm), and a page has at most 180 mm for rows (the A4
       landscape page's 210 mm less the top margin of 25 mm and the
       bottom one of 5 mm): at most 57 rows a page, 1,767 over the bound's
       30 pages and the page it begins on. Beyond these a project's waters
       would only cost the report rows no page shows. -->
  <xsl:variable name="water-made-rows" select="2000"/>
  <!-- The details of a water that are read for its rows (the first ones in
       the order they stand): a full analysis with every ion in both
       concentrations, each value with its entered form and unit, the
       switches and the summary has some 260. Details beyond these are
       counted among the values not printed, so that a water of a
       hostile project's thousands of values costs no more than this. The
       key water-detail holds the same details. -->
  <xsl:variable name="water-details" select="1000"/>
  <xsl:variable name="details" select="$project/details/detail"/>
  <!-- The report pipeline hands this stylesheet only what its pages can
       print: the project details the appendix lists and, after them, those
       the first page prints; the waters and their values the first page
       shows. What it left out it counts in "unprinted" (of the project:
       @details, @waters; of a water: @details). Data not handed over by the
       pipeline has none: its counts are 0. -->
  <xsl:variable name="unprinted" select="$project/unprinted"/>
  <!-- The project's own details, found once for the first page: the
       project's other details are passed over once, not once for each
       row. -->
  <xsl:variable name="project-details" select="$details[@class = 'project']"/>

  <xsl:template match="/">
    <!-- The pipeline chose what to hand over by these bounds: other bounds
         here would print what it left out as missing. -->
    <xsl:if test="$unprinted and string($unprinted/@within) != concat($appendix-rows, ' ', $water-count, ' ', $water-details)">
      <xsl:message terminate="yes">The report pipeline chose the project data for other bounds than these pages'.</xsl:message>
    </xsl:if>
    <report>
      <projecttitle><msg>General project data</msg></projecttitle>
      <xsl:variable name="information">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="1"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$information = 'true'">
        <xsl:call-template name="information-page"/>
      </xsl:if>
      <xsl:variable name="appendix">
        <xsl:call-template name="page-chosen"><xsl:with-param name="bit" select="8"/></xsl:call-template>
      </xsl:variable>
      <xsl:if test="$appendix = 'true'">
        <xsl:call-template name="detail-appendix">
          <xsl:with-param name="root" select="$project/details"/>
          <xsl:with-param name="title" select="'Project details'"/>
          <xsl:with-param name="unlisted" select="sum($unprinted/@details)"/>
        </xsl:call-template>
      </xsl:if>
    </report>
  </xsl:template>

  <xsl:template name="information-page">
    <page/>
    <companylogo x="245" y="32"/>
    <setxy x="10" y="33"/>
    <xsl:call-template name="heading">
      <xsl:with-param name="text" select="'Project information'"/>
    </xsl:call-template>
    <xmlcell width="160">
      <font size="9">
        <table border="1">
          <xsl:for-each select="$project-details[@name = 'prj.no']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'prj.title']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'customer']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'location']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'ac.agent']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'prj.date']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$project-details[@name = 'mod.date']"><xsl:call-template name="row"/></xsl:for-each>
          <tr>
            <td width="55%"><msg>Unit system</msg></td>
            <td width="45%" align="right">
              <!-- The system by its name in the printout language. -->
              <xsl:choose>
                <xsl:when test="$unitsystem = 'us'"><msg>US units</msg></xsl:when>
                <xsl:when test="$unitsystem = 'iso'"><msg>ISO units</msg></xsl:when>
                <xsl:otherwise><xsl:value-of select="$unitsystem"/></xsl:otherwise>
              </xsl:choose>
            </td>
          </tr>
        </table>
      </font>
    </xmlcell>
    <ln height="6"/>
    <xsl:variable name="waters" select="$project/liquids/liquid"/>
    <xsl:variable name="feeds" select="boolean($waters[@id &gt; 0])"/>
    <bound pages="{$water-pages}">
      <xsl:for-each select="$waters[1]">
        <xsl:call-template name="water">
          <xsl:with-param name="waters" select="$waters[position() &lt;= $water-count]"/>
          <xsl:with-param name="feeds" select="$feeds"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:variable name="waters-left" select="count($waters) + sum($unprinted/@waters) - $water-count"/>
      <xsl:if test="$waters-left &gt; 0">
        <xmlcell width="140">
          <font size="9"><xsl:value-of select="concat($waters-left, ' ')"/><msg>more waters are not printed.</msg></font>
        </xmlcell>
        <ln height="4"/>
      </xsl:if>
      <leftout>
        <xsl:call-template name="left-out">
          <xsl:with-param name="text"
                          select="concat('The rest of the waters is not printed: it would take more than ',
                                         $water-pages, ' pages.')"/>
          <xsl:with-param name="width" select="140"/>
        </xsl:call-template>
      </leftout>
    </bound>
    <!-- The project's plant graphic, where the host supplies one, below the
         waters whatever their length: without "y" it stands at the current
         y, and where it does not fit above the page's bottom margin it
         begins the next page. -->
    <plantoverview projectuuid="{$project-details[@name = 'prj.uuid']/@value}" stepid="1"
                   x="0" w="150" h="80"/>
  </xsl:template>

  <!-- One row of the project table: translated label, value. -->
  <xsl:template name="row">
    <tr>
      <td width="55%"><msg><xsl:call-template name="detail-label"/></msg></td>
      <td width="45%" align="right"><xsl:call-template name="detail-value"/></td>
    </tr>
  </xsl:template>

  <!-- A water's details by class and name, to find the other forms of one
       quantity: those of the detail's own class (the class's length keeps
       "a b" + "c" apart from "a" + "b c"). A group of the key is built and
       copied whole for each detail that asks for it: a key of the name
       alone grouped a name's details of every class, and a water of some
       thousands of classes of one name took minutes. It holds the details
       a water's rows are read from: those of the first $water-count
       waters, the first $water-details of each (the same numbers, as a
       key can't name a variable); building it for every detail of a
       project's waters cost seconds for some hundred thousand. -->
  <xsl:key name="water-detail"
           match="/*/project/liquids/liquid[position() &lt;= 50]/details/detail[position() &lt;= 1000]"
           use="concat(generate-id(../..), ' ', string-length(@class), ' ', @class, ' ', @name)"/>

  <!-- The water that is the current node: one row for each ion, with its
       concentrations in meq/l and mg/l ("na.meql", "na.mgl"), then one row
       for each of its other values (temperature, pH, flow, sums, quality
       values, summary values, texts), each under a label of its own. Not
       printed: an ion of no concentration, the forms of a value as it was
       entered (".orig" and ".unit", shown once in the unit system by the
       value itself), the names of the further ions (their rows' names), an
       optional value whose ".enabled" switch is off, and those switches
       (a value's forms and switch are details of its own class);
       the TDS or conductivity given for a short analysis where the water's
       analysis is not of that kind; the summary's third anion figure where
       it is 0 (no calculation sets it).
       At most $water-rows rows, then how many more there are. The waters
       are made one after the other (the water at `position` of
       `waters`, then the next), as long as there are waters to show and
       rows left to make of $water-made-rows. -->
  <xsl:template name="water">
    <xsl:param name="waters"/>
    <xsl:param name="feeds"/>
    <xsl:param name="position" select="1"/>
    <xsl:param name="rows" select="$water-made-rows"/>
    <xsl:call-template name="heading">
      <xsl:with-param name="text">
        <!-- Liquid 0 is the blend of the feeds 1 to n, or the only raw water. -->
        <xsl:choose>
          <xsl:when test="@id = 0 and not($feeds)">Feed water</xsl:when>
          <xsl:when test="@id = 0">Blend</xsl:when>
          <xsl:when test="@id &gt; 0 and @id = floor(@id)">Feed</xsl:when>
          <xsl:otherwise>Water</xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
      <xsl:with-param name="number">
        <xsl:choose>
          <xsl:when test="@id = 0"/>
          <xsl:when test="@id &gt; 0 and @id = floor(@id)"><xsl:value-of select="number(@id)"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$position"/></xsl:otherwise>
        </xsl:choose>
      </xsl:with-param>
      <xsl:with-param name="level" select="1"/>
      <!-- Its name, where it has one, in its heading, not among its values. -->
      <xsl:with-param name="name" select="string(details/detail[position() &lt;= $water-details]
                                                 [@class = 'liquid' and @name = 'name'][1]/@value)"/>
    </xsl:call-template>
    <xsl:variable name="water" select="generate-id()"/>
    <xsl:variable name="all" select="details/detail[position() &lt;= $water-details]"/>
    <xsl:variable name="analysis" select="string($all[@class = 'liquid' and @name = 'analysis.type']/@value)"/>
    <!-- Its concentrations: "<ion>.meql" and "<ion>.mgl" of the class
         "liquid", where the ion's key has no point but for the ions written
         with their charge ("h.plus", "oh.minus", the make-up ions
         "na.plus" and "cl.plus"). -->
    <xsl:variable name="concentrations"
                  select="$all[@class = 'liquid' and contains('|meql|mgl|plus.meql|plus.mgl|minus.meql|minus.mgl|',
                                                               concat('|', substring-after(@name, '.'), '|'))]"/>
    <!-- One detail for each ion: its meq/l, or its mg/l where it has no
         meq/l; an ion whose concentrations are all 0 is left out. -->
    <xsl:variable name="ions"
                  select="$concentrations[
                            (substring(@name, string-length(@name) - 4) = '.meql'
                             and (number(@value) != 0
                                  or key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                substring(@name, 1, string-length(@name) - 5), '.mgl'))
                                     /@value != 0))
                            or (substring(@name, string-length(@name) - 3) = '.mgl' and number(@value) != 0
                                and not(key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                   substring(@name, 1, string-length(@name) - 4),
                                                                   '.meql'))))]"/>
    <xsl:variable name="properties"
                  select="$all[not(@class = 'liquid' and contains('|meql|mgl|plus.meql|plus.mgl|minus.meql|minus.mgl|',
                                                                   concat('|', substring-after(@name, '.'), '|')))][
                            not(contains('|.orig|.unit|.name|', concat('|', substring(@name, string-length(@name) - 4), '|'))
                                and (key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                substring(@name, 1, string-length(@name) - 5)))
                                     or key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                   substring(@name, 1, string-length(@name) - 5), '.meql'))
                                     or key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                   substring(@name, 1, string-length(@name) - 5), '.mgl'))))][
                            not(substring(@name, string-length(@name) - 7) = '.enabled'
                                and key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                               substring(@name, 1, string-length(@name) - 8))))][
                            not(key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ', @name,
                                                           '.enabled'))[not(@value = 'true')])][
                            not(@class = 'liquid' and @name = 'tds.short' and $analysis and $analysis != 'SHORT_TDS')][
                            not(@class = 'liquid' and @name = 'cond.short' and $analysis and $analysis != 'SHORT_COND')][
                            not(@class = 'summary' and @name = 'a3' and number(@value) = 0)][
                            not(@class = 'liquid' and @name = 'name')]"/>
    <xsl:variable name="room">
      <xsl:choose>
        <xsl:when test="$rows &lt; $water-rows"><xsl:value-of select="$rows"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$water-rows"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="shown-ions" select="$ions[position() &lt;= $room]"/>
    <xsl:variable name="ion-rows" select="count($shown-ions)"/>
    <xsl:variable name="shown-properties" select="$properties[position() &lt;= $room - $ion-rows]"/>
    <!-- The column of mass concentrations where an ion of the table has
         one: a water given in meq/l alone had a column of empty cells
         under "Mass concentration". -->
    <xsl:variable name="mass"
                  select="boolean($shown-ions[substring(@name, string-length(@name) - 3) = '.mgl'
                                              or key('water-detail', concat($water, ' ', string-length(@class), ' ',
                                                                            @class, ' ',
                                                                            substring(@name, 1, string-length(@name) - 5),
                                                                            '.mgl'))])"/>
    <xsl:if test="$shown-ions">
      <xmlcell width="140">
        <font size="9">
          <table border="1">
            <tr>
              <xsl:choose>
                <xsl:when test="$mass">
                  <th width="30%"><msg>Ion</msg></th>
                  <th width="35%" align="right"><msg>Equivalent concentration</msg></th>
                  <th width="35%" align="right"><msg>Mass concentration</msg></th>
                </xsl:when>
                <!-- As wide as the table of the water's other values below
                     it, its columns where that table's stand. -->
                <xsl:otherwise>
                  <th width="60%"><msg>Ion</msg></th>
                  <th width="40%" align="right"><msg>Equivalent concentration</msg></th>
                </xsl:otherwise>
              </xsl:choose>
            </tr>
            <!-- As an analysis lists them: the cations, then the anions
                 and the rest, in the order of the formulae (the tree
                 holds them sorted by name, which put Cl and HCO3 among
                 the cations); an ion not known there after them, in the
                 order of the tree. -->
            <xsl:for-each select="$shown-ions">
              <xsl:sort data-type="number"
                        select="string-length(substring-before(
                                  concat($ion-formulae, '|', substring(@name, 1, string-length(@name) - 4
                                                        - (substring(@name, string-length(@name) - 4) = '.meql')), ' '),
                                  concat('|', substring(@name, 1, string-length(@name) - 4
                                                        - (substring(@name, string-length(@name) - 4) = '.meql')),
                                         ' ')))"/>
              <xsl:variable name="meql" select="substring(@name, string-length(@name) - 4) = '.meql'"/>
              <xsl:variable name="ion" select="substring(@name, 1, string-length(@name) - 4 - $meql)"/>
              <tr>
                <td width="{30 + 30 * not($mass)}%">
                  <xsl:call-template name="ion-name">
                    <xsl:with-param name="ion" select="$ion"/>
                    <xsl:with-param name="named"
                                    select="key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                       $ion, '.name'))"/>
                  </xsl:call-template>
                </td>
                <td width="{35 + 5 * not($mass)}%" align="right">
                  <xsl:if test="$meql"><xsl:call-template name="detail-value"/></xsl:if>
                </td>
                <xsl:if test="$mass">
                  <td width="35%" align="right">
                    <xsl:for-each select="key('water-detail', concat($water, ' ', string-length(@class), ' ', @class, ' ',
                                                                      $ion, '.mgl'))[1]">
                      <xsl:call-template name="detail-value"/>
                    </xsl:for-each>
                  </td>
                </xsl:if>
              </tr>
            </xsl:for-each>
          </table>
        </font>
      </xmlcell>
      <ln height="2"/>
    </xsl:if>
    <xsl:if test="$shown-properties">
      <xmlcell width="140">
        <font size="9">
          <!-- Its rows in the order of their labels in the printout
               language: the report pipeline puts them there once they
               are translated. -->
          <table border="1" order="labels">
            <tr>
              <th width="60%"><msg>Property</msg></th>
              <th width="40%" align="right"><msg>Value</msg></th>
            </tr>
            <xsl:for-each select="$shown-properties">
              <tr>
                <td width="60%"><msg><xsl:call-template name="water-label"/></msg></td>
                <td width="40%" align="right">
                  <!-- The kind of analysis in words, not its key. -->
                  <xsl:choose>
                    <xsl:when test="@name = 'analysis.type' and @value = 'FULL'"><msg>Full</msg></xsl:when>
                    <xsl:when test="@name = 'analysis.type' and @value = 'SHORT_TDS'"><msg>Short, from TDS</msg></xsl:when>
                    <xsl:when test="@name = 'analysis.type' and @value = 'SHORT_COND'"><msg>Short, from conductivity</msg></xsl:when>
                    <xsl:otherwise><xsl:call-template name="detail-value"/></xsl:otherwise>
                  </xsl:choose>
                </td>
              </tr>
            </xsl:for-each>
          </table>
        </font>
      </xmlcell>
    </xsl:if>
    <xsl:variable name="made" select="$ion-rows + count($shown-properties)"/>
    <xsl:variable name="rows-left"
                  select="count($ions) + count($properties) - $made + count(details/detail) - count($all)
                          + sum(unprinted/@details)"/>
    <xsl:if test="$rows-left &gt; 0">
      <xmlcell width="140">
        <font size="9"><xsl:value-of select="concat($rows-left, ' ')"/><msg>more values are not printed.</msg></font>
      </xmlcell>
    </xsl:if>
    <ln height="4"/>
    <xsl:if test="$rows &gt; $made">
      <xsl:for-each select="$waters[$position + 1]">
        <xsl:call-template name="water">
          <xsl:with-param name="waters" select="$waters"/>
          <xsl:with-param name="feeds" select="$feeds"/>
          <xsl:with-param name="position" select="$position + 1"/>
          <xsl:with-param name="rows" select="$rows - $made"/>
        </xsl:call-template>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>

  <!-- The English label of a water's value; the translation happens later
       through the msg element. A value without one is labelled by its
       name. -->
  <xsl:template name="water-label">
    <xsl:variable name="n" select="@name"/>
    <xsl:choose>
      <xsl:when test="$n = 'name'">Name</xsl:when>
      <xsl:when test="$n = 'temp'">Temperature</xsl:when>
      <xsl:when test="$n = 'ph'">pH</xsl:when>
      <xsl:when test="$n = 'flow.rate'">Flow</xsl:when>
      <!-- The unit in the label only where the value prints none. -->
      <xsl:when test="$n = 'flow.fraction' and string(@unit) != '' and @unit != 'n/a'">Share of the blend</xsl:when>
      <xsl:when test="$n = 'flow.fraction'">Share of the blend (%)</xsl:when>
      <xsl:when test="$n = 'sum.c.meql'">Sum of cations</xsl:when>
      <xsl:when test="$n = 'sum.a.meql'">Sum of anions</xsl:when>
      <xsl:when test="$n = 'tds'">TDS</xsl:when>
      <xsl:when test="$n = 'tds.short'">TDS of a short analysis</xsl:when>
      <xsl:when test="$n = 'cond'">Conductivity</xsl:when>
      <xsl:when test="$n = 'cond.short'">Conductivity of a short analysis</xsl:when>
      <xsl:when test="$n = 'cond25'">Conductivity at 25 °C</xsl:when>
      <xsl:when test="$n = 'tss'">TSS</xsl:when>
      <xsl:when test="$n = 'turbidity'">Turbidity</xsl:when>
      <xsl:when test="$n = 'toc'">TOC</xsl:when>
      <xsl:when test="$n = 'sdi'">SDI</xsl:when>
      <xsl:when test="$n = 'p.osmotic'">Osmotic pressure</xsl:when>
      <xsl:when test="$n = 'ionic.strength'">Ionic strength</xsl:when>
      <xsl:when test="$n = 'fe.total'">Total iron</xsl:when>
      <xsl:when test="$n = 'cl.free'">Free chlorine</xsl:when>
      <xsl:when test="$n = 'h2s'">H2S</xsl:when>
      <xsl:when test="$n = 'hg'">Mercury</xsl:when>
      <xsl:when test="$n = 'heavymetals'">Heavy metals</xsl:when>
      <xsl:when test="$n = 'h2o2'">H2O2</xsl:when>
      <xsl:when test="$n = 'analysis.type'">Analysis</xsl:when>
      <xsl:when test="$n = 'analysis.extended'">Extended analysis</xsl:when>
      <xsl:when test="$n = 'balance.auto'">Balanced automatically</xsl:when>
      <xsl:when test="$n = 'balance.ph'">Balanced with free acid or base</xsl:when>
      <xsl:when test="$n = 'calculate.co2'">CO2 calculated</xsl:when>
      <xsl:when test="$n = 'water.type'">Water type</xsl:when>
      <xsl:when test="$n = 'water.source'">Water source</xsl:when>
      <xsl:when test="$n = 'country'">Country</xsl:when>
      <xsl:when test="$n = 'place'">Place</xsl:when>
      <xsl:when test="$n = 'sampling.date'">Sampling date</xsl:when>
      <xsl:when test="$n = 'comments'">Comments</xsl:when>
      <!-- The summary of the ion exchange's figures as the chemistry works
           them out: sums in meq/l, shares in percent, the hardness to HCO3
           a ratio, the ppm figures the ions' mass. The data give them no
           unit: the label says it. -->
      <xsl:when test="@class = 'summary'">
        <xsl:choose>
          <xsl:when test="$n = 'gh'">Total hardness (meq/l)</xsl:when>
          <xsl:when test="$n = 'a1'">Strong-acid anions (meq/l)</xsl:when>
          <xsl:when test="$n = 'a2'">Weak-acid anions (meq/l)</xsl:when>
          <xsl:when test="$n = 'gsc'">Total cations with make-up Na (meq/l)</xsl:when>
          <xsl:when test="$n = 'gsa'">Total anions with SiO2, CO2 and B (meq/l)</xsl:when>
          <xsl:when test="$n = 'gs'">Larger of total cations and anions (meq/l)</xsl:when>
          <xsl:when test="$n = 'alk'">Total hardness to HCO3 (ratio)</xsl:when>
          <xsl:when test="$n = 'mono_gsc'">Monovalent cations, % of total cations</xsl:when>
          <xsl:when test="$n = 'na_gsc'">Na, % of total cations</xsl:when>
          <xsl:when test="$n = 'ca_gsc'">Ca, % of total cations</xsl:when>
          <xsl:when test="$n = 'kh_gsc'">HCO3, % of total cations</xsl:when>
          <xsl:when test="$n = 'mg_gh'">Mg, % of total hardness</xsl:when>
          <xsl:when test="$n = 'kh_gh'">HCO3, % of total hardness</xsl:when>
          <xsl:when test="$n = 'so4_a1'">SO4, % of strong-acid anions</xsl:when>
          <xsl:when test="$n = 'sio2_a2'">SiO2, % of weak-acid anions</xsl:when>
          <xsl:when test="$n = 'a2_a1a2'">Weak-acid anions, % of total anions</xsl:when>
          <xsl:when test="$n = 'conc.ca.mg'">Ca and Mg (ppm)</xsl:when>
          <xsl:when test="$n = 'conc.sr'">Sr (ppm)</xsl:when>
          <xsl:when test="$n = 'conc.ba'">Ba (ppm)</xsl:when>
          <xsl:otherwise><xsl:value-of select="$n"/></xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise><xsl:call-template name="detail-label"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- An ion as chemists write it, from its key ("na" reads "Na", "hco3"
       "HCO3", "h.plus" "H+"); a further ion (x1, x2, y1, y2) by the name
       the water gives it. A key not known here is printed as it is. -->
  <xsl:template name="ion-name">
    <xsl:param name="ion"/>
    <xsl:param name="named" select="/.."/>
    <xsl:variable name="known" select="$ion-formulae"/>
    <xsl:choose>
      <xsl:when test="string($named/@value) != ''"><xsl:value-of select="$named/@value"/></xsl:when>
      <xsl:when test="contains($known, concat('|', $ion, ' '))">
        <xsl:value-of select="substring-before(substring-after($known, concat('|', $ion, ' ')), '|')"/>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$ion"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
