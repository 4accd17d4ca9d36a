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
  <xsl:variable name="details" select="$project/details/detail"/>

  <xsl:template match="/">
    <report>
      <projecttitle>General project data</projecttitle>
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
          <xsl:for-each select="$details[@class = 'project' and @name = 'prj.no']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'prj.title']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'customer']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'location']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'ac.agent']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'prj.date']"><xsl:call-template name="row"/></xsl:for-each>
          <xsl:for-each select="$details[@class = 'project' and @name = 'mod.date']"><xsl:call-template name="row"/></xsl:for-each>
          <tr>
            <td width="55%"><msg>Unit system</msg></td>
            <td width="45%" align="right"><xsl:value-of select="$unitsystem"/></td>
          </tr>
        </table>
      </font>
    </xmlcell>
    <ln height="6"/>
    <xsl:variable name="waters" select="$project/liquids/liquid"/>
    <xsl:for-each select="$waters[position() &lt;= $water-count]">
      <xsl:call-template name="heading">
        <xsl:with-param name="text">
          <xsl:choose>
            <xsl:when test="position() = 1">Feed water</xsl:when>
            <xsl:otherwise><xsl:value-of select="concat('Water ', position())"/></xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
        <xsl:with-param name="level" select="1"/>
      </xsl:call-template>
      <xmlcell width="100">
        <font size="9">
          <table border="1">
            <tr><th width="50%"><msg>Ion</msg></th><th width="50%" align="right"><msg>Concentration</msg></th></tr>
            <xsl:for-each select="details/detail[position() &lt;= $water-rows]">
              <tr>
                <td width="50%"><xsl:call-template name="ion-name"/></td>
                <td width="50%" align="right"><xsl:call-template name="detail-value"/></td>
              </tr>
            </xsl:for-each>
          </table>
        </font>
      </xmlcell>
      <xsl:variable name="rows-left" select="count(details/detail) - $water-rows"/>
      <xsl:if test="$rows-left &gt; 0">
        <xmlcell width="100"><font size="9"><xsl:value-of select="concat($rows-left, ' more values are not printed.')"/></font></xmlcell>
      </xsl:if>
      <ln height="4"/>
    </xsl:for-each>
    <xsl:variable name="waters-left" select="count($waters) - $water-count"/>
    <xsl:if test="$waters-left &gt; 0">
      <xmlcell width="100"><font size="9"><xsl:value-of select="concat($waters-left, ' more waters are not printed.')"/></font></xmlcell>
      <ln height="4"/>
    </xsl:if>
    <!-- The project's plant graphic, where the host supplies one, below the
         waters whatever their length: without "y" it stands at the current
         y, and where it does not fit above the page's bottom margin it
         begins the next page. -->
    <plantoverview projectuuid="{$details[@class = 'project' and @name = 'prj.uuid']/@value}" stepid="1"
                   x="0" w="150" h="80"/>
  </xsl:template>

  <!-- One row of the project table: translated label, value. -->
  <xsl:template name="row">
    <tr>
      <td width="55%"><msg><xsl:call-template name="detail-label"/></msg></td>
      <td width="45%" align="right"><xsl:call-template name="detail-value"/></td>
    </tr>
  </xsl:template>

  <!-- The ion of a water detail: "na.meql" reads as "Na", "hco3.meql" as "HCO3". -->
  <xsl:template name="ion-name">
    <xsl:variable name="base">
      <xsl:choose>
        <xsl:when test="contains(@name, '.')"><xsl:value-of select="substring-before(@name, '.')"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="@name"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
    <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
    <xsl:choose>
      <!-- Anions and molecules are written in capitals, silica as SiO2. -->
      <xsl:when test="$base = 'sio2'">SiO2</xsl:when>
      <xsl:when test="$base = 'hco3' or $base = 'co3' or $base = 'so4' or $base = 'no3' or $base = 'po4'
                      or $base = 'co2' or $base = 'oh'">
        <xsl:value-of select="translate($base, $lower, $upper)"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat(translate(substring($base, 1, 1), $lower, $upper), substring($base, 2))"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
